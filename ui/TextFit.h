#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// How a custom text (CCustomStatic) fits its control, whatever draws it: wrapped at spaces into
// the lines that fit whole (the first one at least, as far as it goes), or with elide one line;
// a line wider than the control ends in an ellipsis. Texts are UTF-8.
struct FittedText {
    std::vector<std::string> lines;
    bool whole = true;  // the lines are the text as it is; otherwise the text is the tooltip
};

struct TextMeasure {
    // The width of a text in pixels, in the control's font.
    std::function<int(const std::string&)> width;
    // The text cut to the width with an ellipsis at its end, as the platform draws one.
    std::function<std::string(const std::string&, int)> elide;
};

FittedText FitText(std::string_view text, int width, int height, int lineHeight, bool elide,
                   const TextMeasure& measure);
