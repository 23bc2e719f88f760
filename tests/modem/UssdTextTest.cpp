#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "modem/UssdText.h"

using namespace std::literals;

TEST(UssdText, OnlyDigitsStarsAndHashesAreCodes) {
    for (const char* code : {"*100#", "#", "*102*1#", "1"}) {
        EXPECT_TRUE(IsUssdCode(code)) << code;
    }
    for (const std::string& code :
         {std::string(), std::string("*100#\r\nAT+CFUN=0"), std::string("*100#\""),
          std::string("*1 0#"), std::string("*100#,15"), std::string("+100#"),
          std::string(161, '1'), std::string("*10\0#", 5)}) {
        EXPECT_FALSE(IsUssdCode(code)) << code;
    }
    EXPECT_TRUE(IsUssdCode(std::string(160, '1')));
}

TEST(UssdText, ReadsEachFormOfTheNetworksAnswer) {
    const struct {
        std::string_view line;
        UssdTextForm form;
        int status;
        std::optional<std::string> text;
    } cases[] = {
        {"+CUSD: 0,\"Guthaben: 5,00 EUR\",15", UssdTextForm::Ira, 0, "Guthaben: 5,00 EUR"},
        // The 7-bit alphabet byte by byte: '@' is 0, '$' 2, the euro sign an escape and 0x65.
        {"+CUSD: 2,\"\x00"
         "a\x02\x1B\x65\",15"sv,
         UssdTextForm::Gsm, 2, "@a$\u20AC"},
        // "*100#" packed (the example most public descriptions of the packing give).
        {"+CUSD: 0,\"AA180C3602\",15", UssdTextForm::PackedHex, 0, "*100#"},
        // Seven characters packed leave seven spare bits, which carry a carriage return.
        {"+CUSD: 0,\"433C1E8FC7E31B\",15", UssdTextForm::PackedHex, 0, "Cxxxxxx"},
        // UCS-2 in hexadecimal: Cyrillic, and an emoji as a surrogate pair.
        {"+CUSD: 1,\"04110430043B0430043D0441D83DDE00\",72", UssdTextForm::Gsm, 1,
         "\u0411\u0430\u043B\u0430\u043D\u0441\U0001F600"},
        {"+CUSD: 0,\"48656C6C6F\",68", UssdTextForm::Gsm, 0, "Hello"},  // 8-bit data
        {"+CUSD: 0,\"a \"quoted\" word\",15", UssdTextForm::Ira, 0, "a \"quoted\" word"},
        {"+CUSD: 0,\"no scheme\"", UssdTextForm::Ira, 0, "no scheme"},
        {"+CUSD: 2", UssdTextForm::Ira, 2, std::nullopt},
        {"+CUSD:4", UssdTextForm::Ira, 4, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto answer = ParseUssdAnswer(c.line, c.form);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, c.status);
        EXPECT_EQ(answer->text, c.text);
    }
}

TEST(UssdText, RefusesWhatIsNoAnswer) {
    for (const char* line :
         {"+CUSD: 6", "+CUSD: ", "+CUSD: 0,", "+CUSD: 0,\"open", "+CUSD: 0,x",
          "+CUSD: 0,\"041\",72", "+CUSD: 0,\"zz\",72", "+CUSD: 0,\"t\",1x", "+CUSD: 0,\"t\",256",
          "+CUSD: 0,\"t\",15,", "+CUSD: 0,\"t\",96", "+CMTI: \"SM\",1", "+CUSD: 01"}) {
        EXPECT_FALSE(ParseUssdAnswer(line, UssdTextForm::Ira).has_value()) << line;
    }
    // A byte beyond the 7-bit alphabet where the module should write it.
    EXPECT_FALSE(ParseUssdAnswer("+CUSD: 0,\"\xC3\xA9\",15", UssdTextForm::Gsm).has_value());
}
