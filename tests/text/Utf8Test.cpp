#include <gtest/gtest.h>

#include "text/Utf8.h"

TEST(Utf8, CharactersAreCountedNotBytes) {
    EXPECT_EQ(CharacterCount(""), 0u);
    EXPECT_EQ(CharacterCount("abc"), 3u);
    EXPECT_EQ(CharacterCount("\xC3\xA4\xE2\x82\xAC\xF0\x9F\x93\xB6"), 3u);  // ä € 📶
    EXPECT_EQ(CharacterCount("\xE4\xFC"), 2u);  // Latin-1 bytes: one character each
    EXPECT_EQ(CharacterCount("\xE2\x82"), 2u);  // a cut sequence
}

TEST(Utf8, DisplayTextShowsUtf8AsItIsAndEverythingElseAsLatin1WithoutControls) {
    struct Case {
        std::string bytes;
        std::string shown;
    };
    const Case cases[] = {
        {"Telekom.de", "Telekom.de"},
        {"O2 - DE \xC3\xA4", "O2 - DE \xC3\xA4"},                            // valid UTF-8
        {"Bouygues T\xE9l\xE9\x63om", "Bouygues T\xC3\xA9l\xC3\xA9\x63om"},  // Latin-1
        {"a\rb\nc\x01\x7F"
         "d",
         "a b c  d"},                                  // controls become blanks
        {"\xC2\x85x", " x"},                           // C1 control in UTF-8
        {"\x85x", " x"},                               // C1 control in Latin-1
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},              // overlong: not UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0 "},  // a surrogate: not UTF-8
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayText(c.bytes), c.shown) << testing::PrintToString(c.bytes);
    }
}
