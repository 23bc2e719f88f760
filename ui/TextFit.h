#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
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

// A caption of the template with its control's size in pixels.
struct Caption {
    std::string text;
    int width = 0;
    int height = 0;
};
// What a text measures in a font of the given pixel size: its width and the font's line height.
using SizeMeasure = std::function<std::pair<int, int>(int pixels, const std::string& text)>;
// The share of fullPixels, in whole pixels and at most 1, at which every caption fits its
// control in one line: the template's captions were laid out for narrower faces than a desktop
// may have, and a caption drawn smaller than its neighbours looks wrong.
double CaptionFitFactor(const std::vector<Caption>& captions, int fullPixels,
                        const SizeMeasure& measure);
