/*
 * Checks the UTF-8 and UTF-16 conversions used at the platform boundary. It covers round trips of
 * valid text, U+FFFD for malformed sequences and unpaired surrogates, and a file whose UTF-8 name
 * becomes a path and is found again under that name.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "base/Utf16.h"
#include "tests/support/Files.h"

TEST(Utf16, TextsCrossThePlatformsEdgeBothWaysAndDamageBecomesTheReplacementCharacter) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
        std::string back;  // the UTF-8 that the UTF-16 gives again
    };
    // Replacement goes by offending piece: the cut sequence E2 82 gives two U+FFFD and the encoded
    // surrogate ED A0 80 gives three. The embedded NUL shows that lengths are explicit, not
    // terminated.
    const Case cases[] = {
        {"", u"", ""},
        {"QP-715", u"QP-715", "QP-715"},
        {"T\xC3\xA9l\xC3\xA9"
         "com \xE2\x82\xAC",
         u"T\u00E9l\u00E9com \u20AC",
         "T\xC3\xA9l\xC3\xA9"
         "com \xE2\x82\xAC"},
        // Beyond the basic plane: a surrogate pair.
        {"\xF0\x9F\x93\xB6", u"\U0001F4F6", "\xF0\x9F\x93\xB6"},
        // Bytes that are not UTF-8 (Latin-1, a cut sequence, an overlong form, a surrogate).
        {"a\xE9z", u"a\uFFFDz", "a\xEF\xBF\xBDz"},
        {"\xE2\x82", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xC0\xAF", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.back) << c.utf8;
    }
}

TEST(Utf16, ASurrogateWithoutItsPartnerBecomesTheReplacementCharacter) {
    // The cases are a lone high surrogate, a lone low surrogate, the pair reversed, and a high
    // surrogate before an ordinary unit, which survives as x.
    const std::u16string lone[] = {std::u16string(1, u'\xD83D'), std::u16string(1, u'\xDCF6'),
                                   std::u16string({u'\xDCF6', u'\xD83D'}),
                                   std::u16string({u'\xD83D', u'x'})};
    EXPECT_EQ(Utf16ToUtf8(lone[0]), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(lone[1]), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(lone[2]), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(lone[3]), "\xEF\xBF\xBDx");
}

TEST(Utf16, AFileNamedInUtf8IsWrittenAndFoundUnderThatName) {
    CTempFolder folder;
    const std::string name = "Verbindungsz\xC3\xA4hler \xE2\x82\xAC \xF0\x9F\x93\xB6.txt";
    const std::filesystem::path file = folder.Path() / PathFromUtf8(name);
    std::ofstream(file) << "ok";
    EXPECT_EQ(ReadFile(file), "ok");
    // Exactly one entry must exist, so the name checked below is the file just written.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1);
    const auto entry = *std::filesystem::directory_iterator(folder.Path());
    EXPECT_EQ(PathToUtf8(entry.path().filename()), name);
}
