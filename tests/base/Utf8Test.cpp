#include <gtest/gtest.h>

#include "base/Utf8.h"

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
         "a b c  d"},                           // controls become blanks
        {"\xC2\x85x", " x"},                    // C1 control in UTF-8
        {"\x85x", " x"},                        // C1 control in Latin-1
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},       // overlong: not UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0 "},  // a surrogate: not UTF-8
        {"", ""},
        // Bidirectional controls, which would reorder what follows them on the screen:
        // embeddings and overrides, isolates, and the marks.
        {"a\xE2\x80\xAE"
         "b\xE2\x80\xAA"
         "c\xE2\x80\xAC"
         "d",
         "a b c d"},
        {"\xE2\x81\xA6x\xE2\x81\xA9\xE2\x81\xA8", " x  "},
        {"\xE2\x80\x8Fz\xE2\x80\x8E\xD8\x9C", " z  "},
        // Their neighbours are text: a zero-width joiner, a hyphen, a narrow no-break space,
        // U+206A, Arabic punctuation, a no-break space.
        {"\xE2\x80\x8D\xE2\x80\x90\xE2\x80\xAF\xE2\x81\xAA\xD8\x9B\xD8\x9D\xC2\xA0",
         "\xE2\x80\x8D\xE2\x80\x90\xE2\x80\xAF\xE2\x81\xAA\xD8\x9B\xD8\x9D\xC2\xA0"},
        {std::string("n\0ul", 4), "n ul"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayText(c.bytes), c.shown) << testing::PrintToString(c.bytes);
    }
}

// The console shows what the window shows, with '?' where the window shows a blank: a terminal
// takes C1 controls (CSI among them), raw or in UTF-8, as the start of an escape sequence.
TEST(Utf8, DisplayTextTakesTheMarkThatStandsForAControl) {
    // Raw C1 bytes make the text Latin-1; in UTF-8 they are two bytes each.
    EXPECT_EQ(DisplayText("\x9B"
                          "31mred\x1B[0m\x85",
                          '?'),
              "?31mred?[0m?");
    EXPECT_EQ(DisplayText("\xC2\x9B"
                          "2J\xE2\x80\xAEz\xC3\xA4",
                          '?'),
              "?2J?z\xC3\xA4");
    EXPECT_EQ(DisplayText(std::string("\"Op\0\"", 5), '?'), "\"Op?\"");
    EXPECT_EQ(DisplayText("T\xE9l\xE9", '?'), "T\xC3\xA9l\xC3\xA9");
}

// A program reading the console's JSON gets the module's text itself: as UTF-8, controls and
// all (the JSON writer escapes them), read as the screen reads it.
TEST(Utf8, AsUtf8ReadsTheTextAsTheScreenDoesAndKeepsEveryCharacter) {
    EXPECT_EQ(AsUtf8("O2 - DE \xC3\xA4\xE2\x80\xAE"), "O2 - DE \xC3\xA4\xE2\x80\xAE");
    EXPECT_EQ(AsUtf8("T\xE9l\xE9\x9B"), "T\xC3\xA9l\xC3\xA9\xC2\x9B");  // Latin-1, C1 kept
    EXPECT_EQ(AsUtf8(std::string("a\0\x1B", 3)), std::string("a\0\x1B", 3));
    EXPECT_EQ(AsUtf8("\xE2\x82"), "\xC3\xA2\xC2\x82");  // a cut sequence: not UTF-8
}
