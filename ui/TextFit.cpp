/*
 * Lays a text out in a control of given pixel size, and finds how far captions must shrink to fit
 * theirs. FitText joins the text into one line or greedily wraps each paragraph's words, keeps the
 * lines the height allows and ellipsizes any line still too wide, clearing whole whenever
 * something is dropped or cut. CaptionFitFactor steps the font size down one pixel at a time.
 */
#include "ui/TextFit.h"

#include <algorithm>

namespace {

// The text's words, paragraph by paragraph: a line break ends a line.
std::vector<std::vector<std::string>> Paragraphs(std::string_view text) {
    // Starts with one empty paragraph so text without line breaks still yields one; runs of spaces
    // make no empty words, but consecutive line breaks make empty paragraphs.
    std::vector<std::vector<std::string>> paragraphs(1);
    std::string word;
    const auto endWord = [&] {
        if (!word.empty()) {
            paragraphs.back().push_back(std::move(word));
            word.clear();
        }
    };
    for (const char c : text) {
        if (c == ' ') {
            endWord();
        } else if (c == '\n') {
            endWord();
            paragraphs.emplace_back();
        } else {
            word += c;
        }
    }
    endWord();
    return paragraphs;
}

}  // namespace

FittedText FitText(std::string_view text, int width, int height, int lineHeight, bool elide,
                   const TextMeasure& measure) {
    FittedText fitted;
    if (text.empty()) {
        return fitted;
    }
    width = std::max(1, width);
    if (elide) {
        std::string line(text);
        std::replace(line.begin(), line.end(), '\n', ' ');
        fitted.lines.push_back(line);
    } else {
        for (const auto& words : Paragraphs(text)) {
            std::string line;
            for (const std::string& word : words) {
                const std::string longer = line.empty() ? word : line + ' ' + word;
                // A word always starts an empty line even when it alone is too wide; the elision
                // pass below cuts such a line.
                if (line.empty() || measure.width(longer) <= width) {
                    line = longer;
                } else {
                    fitted.lines.push_back(std::move(line));
                    line = word;
                }
            }
            fitted.lines.push_back(std::move(line));
        }
        // Lines that fit the height, at least one: height 40 with lineHeight 15 keeps 2, and a
        // zero lineHeight counts as 1.
        const auto fitting =
            static_cast<std::size_t>(std::max(1, height / std::max(1, lineHeight)));
        if (fitted.lines.size() > fitting) {
            fitted.lines.resize(fitting);
            fitted.whole = false;
        }
    }
    for (std::string& line : fitted.lines) {
        if (measure.width(line) > width) {
            line = measure.elide(line, width);
            fitted.whole = false;
        }
    }
    return fitted;
}

double CaptionFitFactor(const std::vector<Caption>& captions, int fullPixels,
                        const SizeMeasure& measure) {
    // The first size from fullPixels down to 2 at which all captions fit wins: with 24 pixels
    // fitting at 18 the factor is 0.75; if none fits, 1 / fullPixels.
    for (int pixels = fullPixels; pixels > 1; --pixels) {
        if (std::all_of(captions.begin(), captions.end(), [&](const Caption& caption) {
                const auto [width, height] = measure(pixels, caption.text);
                return width <= caption.width && height <= caption.height;
            })) {
            return static_cast<double>(pixels) / fullPixels;
        }
    }
    return 1.0 / std::max(1, fullPixels);
}
