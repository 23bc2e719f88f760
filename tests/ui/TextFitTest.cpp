#include <gtest/gtest.h>

#include "base/Utf8.h"
#include "ui/TextFit.h"

namespace {

// Every character 10 pixels wide; an ellipsis as the platforms draw one.
int Width(const std::string& text) {
    return 10 * static_cast<int>(CharacterCount(text));
}
const TextMeasure kMonospace{Width, [](const std::string& text, int width) {
                                 // Whole characters, and the ellipsis after them.
                                 std::string cut;
                                 char32_t c;
                                 for (std::size_t i = 0, n = 0; i < text.size(); i += n) {
                                     n = std::max<std::size_t>(1, Utf8SequenceAt(text, i, &c));
                                     if (Width(cut + text.substr(i, n)) + 10 > width) {
                                         break;
                                     }
                                     cut += text.substr(i, n);
                                 }
                                 return cut + "\u2026";
                             }};

}  // namespace

// A control 100 pixels wide (ten characters) and two lines high, unless the case says otherwise.
TEST(TextFit, WrapsIntoTheLinesThatFitWholeAndElidesWhatIsTooWide) {
    struct Case {
        const char* text;
        bool elide;
        int height;
        std::vector<std::string> lines;
        bool whole;
    };
    const Case cases[] = {
        {"", false, 40, {}, true},
        {"Telekom.de", false, 40, {"Telekom.de"}, true},  // exactly as wide as the control
        {"Telekom.de", true, 40, {"Telekom.de"}, true},
        {"Vodafone DE", false, 40, {"Vodafone", "DE"}, true},
        {"Vodafone DE", true, 40, {"Vodafone \u2026"}, false},
        {"O2 - de Telef\u00f3nica", false, 40, {"O2 - de", "Telef\u00f3nica"}, true},
        {"O2 - de Telef\u00f3nica GmbH", false, 40, {"O2 - de", "Telef\u00f3nica"}, false},
        {"O2 - de Telef\u00f3nica GmbH", false, 60, {"O2 - de", "Telef\u00f3nica", "GmbH"}, true},
        // Less than a line high: the first line still shows, as far as the control goes.
        {"Vodafone DE", false, 15, {"Vodafone"}, false},
        {"Donaudampfschiff", false, 40, {"Donaudamp\u2026"}, false},
        {"Line one\nTwo", false, 40, {"Line one", "Two"}, true},
        {"Line one\nTwo", true, 40, {"Line one \u2026"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.elide ? " (elided)" : ""));
        const FittedText fitted = FitText(c.text, 100, c.height, 20, c.elide, kMonospace);
        EXPECT_EQ(fitted.lines, c.lines);
        EXPECT_EQ(fitted.whole, c.whole);
    }
}
