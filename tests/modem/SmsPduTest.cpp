#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "modem/GsmAlphabet.h"
#include "modem/SmsInbox.h"
#include "modem/SmsPdu.h"

namespace {

// PDUs that networks delivered, as published in ModemManager's test suite
// (src/tests/test-sms-part-3gpp.c), with the sender, time and text it reads from them, and one
// from the dreamfabric.com page on the PDU format. Only data is taken from them.
const char kExtendedCharacters[] =  // test_pdu1: 7-bit with characters of the extension table
    "07912104442961F4040B916171957291F80000112082110505"
    "0A6AC8B2BC7C9A83C220F6DB7D2ECB41EDF27C1E3E97411BDE06754FD3D1A0F9BB5D0695F1F4B29B5C2683C6E8"
    "B03C3CA697E5F34D6AE303D1D1F2F7DD0D4ABB59A0797D8C0685E7A00028EC26832A960B28EC2683BE6050780E"
    "BA97D96C17";
const char kAlphanumericUcs2[] =  // test_pdu2: a sender's name, UCS-2 text
    "07919730071111F10414D04937BD2C7797E9D3E614000811309291024061080442043504410442";
const char kGroupF[] =  // test_pdu_dcsf1: data coding group F, a CR LF inside
    "07913306091093F0040485810000F111604231805180A049B7F90D9A1AA5A01668F8769BD3E4B29B9E2EB359A0"
    "3FC85D06A9C3ED707A0EA2CBC3EE79BB4CA7CBCBA05643617DA7C76990FD4D979741EE77DD5E0ED741ED371D44"
    "2E83E0E1F9BC0CD281E677D9B84C06C1DF7539E85C9097E520FB9B2E2F83C6EF369C5E064D8D52D0BC2E07DDEF"
    "77D7DC2C7799E5A0771D040FCB41F402BB0047BFDD6550B80ECAD966";
const char kEightBit[] =  // test_pdu3_8bit
    "07912143658709F1040B918100551512F2000411101021436500"
    "0AE8329BFD4697D9EC37DE";
const char kSixteenBitReference[] =  // test_pdu_udhi: the first of two parts, reference 0x0010
    "07911356131313F64004850120390011609232239180A006080400100201D7327BFD6EB340E2321BF46E83EA77"
    "90F59D1E97DBE1341B442F83C465763D3DA797E56537C81D0ECB41AB59CC1693C16031D96C064241E5656838AF"
    "03A96230982A269BCD462917C8FA4E8FCBED709A0D7ABBE9F6B0FB5C7683D27350984D4FABC9A0B33C4C4FCF5D"
    "20EBFB2D079DCB62793DBD06D9C36E50FB2D4E97D9A0B49B5E96BBCB";
const char kPartOne[] =  // test_pdu_multipart: two parts, reference 0x4C
    "07912160130320F5440B916171056429F5000021405291650569A00500034C0201A9E8F41C949E83C2207B599E"
    "07B1DFEE33885E9ED341E4F23C7D7697C920FA1B54C697E5E3F4BC0C6AD7D9F434081E96D341E3303C2C4EB3D3"
    "F4BC0B94A483E6E8779D4D06CDD1EF3BA80E0785E7A0B7BB0C6A97E7F3F0B9CC02B9DF7450780EA2DFDF2C5078"
    "0EA2A3CBA0BA9B5C96B3F369F71954768FDFE4B4FB0C9297E1F2F2BCECA6CF41";
const char kPartTwo[] =
    "07912160130320F6440B916171056429F5000021405291651569320500034C0202E9E8301D44479741F0B09C3E"
    "0785E56590BCCC0ED3CB6410FD0D7ABBCBA0B0FB4D4797E52E10";
const char kHelloHello[] =  // dreamfabric.com, "SMS and the PDU format"
    "07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37";

// The PDU with its octet at the place replaced.
std::string WithOctet(const std::string& pdu, std::size_t place, const char* octet) {
    return pdu.substr(0, place * 2) + octet + pdu.substr(place * 2 + 2);
}

}  // namespace

TEST(SmsPdu, ReadsSenderTimeAndTextOfPublishedPdus) {
    struct Case {
        const char* pdu;
        std::string sender;
        SmsTime time;
        std::string text;
        std::optional<SmsPartOf> part;
    };
    const Case cases[] = {
        {kExtendedCharacters,
         "+16175927198",
         {2011, 2, 28, 11, 50, 50, -300},
         "Here's a longer message [{with some extended characters}] thrown in, such as \u00A3 and "
         "\u03A9\u03A0\u03A8 and \u00A7\u00BF as well.",
         std::nullopt},
        {kAlphanumericUcs2,
         "InternetSMS",
         {2011, 3, 29, 19, 20, 4, 240},
         "\u0442\u0435\u0441\u0442",
         std::nullopt},
        {kGroupF,
         "1800",
         {2011, 6, 24, 13, 8, 15, 120},
         "Info SFR - Confidentiel, \u00E0 ne jamais transmettre -\r\nVoici votre nouveau mot de "
         "passe : sw2ced pour g\u00E9rer votre compte SFR sur www.sfr.fr ou par "
         "t\u00E9l\u00E9phone "
         "au 963",
         std::nullopt},
        // 8-bit data is shown as Latin-1 where it is no UTF-8 (the display rule masks C1).
        {kEightBit,
         "+18005551212",
         {2011, 1, 1, 12, 34, 56, 0},
         "\u00E82\u009B\u00FDF\u0097\u00D9\u00EC7\u00DE",
         std::nullopt},
        {kSixteenBitReference,
         "1002",
         {2011, 6, 29, 23, 32, 19, 120},
         "Welkom, bel om uw Voicemail te beluisteren naar +31612001233 (PrePay: *100*1233#). "
         "Voicemail ontvangen is altijd gratis. Voor gebruik van mobiel interne",
         SmsPartOf{0x0010, 2, 1}},
        {kPartTwo,
         "+16175046925",
         {2012, 4, 25, 19, 56, 51, -240},
         "that the parts are related to one another. ",
         SmsPartOf{0x4C, 2, 2}},
        {kHelloHello, "27838890001", {1999, 3, 29, 15, 16, 59, 120}, "hellohello", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sender);
        const auto message = DecodeSmsDeliver(c.pdu);
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->sender, c.sender);
        EXPECT_EQ(message->time, c.time);
        EXPECT_EQ(message->text, c.text);
        EXPECT_EQ(message->part, c.part);
    }
    // Time zones count: 11:50:50 at UTC-5 is 16:50:50 UTC.
    EXPECT_EQ(DecodeSmsDeliver(kExtendedCharacters)->time.UtcSeconds(), 1298911850);
}

TEST(SmsPdu, RefusesMalformedPdusWhole) {
    // Octets of kHelloHello: 0 the centre's length, 9 the sender's length, 19 to 25 the time
    // stamp, 26 the user data length (septets), 27 to 35 the text.
    const std::string hello = kHelloHello;
    const std::string ucs2 = kAlphanumericUcs2;  // 30 its data length (octets), 31 to 38 the text
    const std::string parts = kPartTwo;          // 26 its data length, 27 the header's length
    const struct {
        const char* what;
        std::string pdu;
    } cases[] = {
        {"empty", ""},
        {"cut in the time stamp", hello.substr(0, 40)},
        {"cut in the text", hello.substr(0, hello.size() - 2)},
        {"more septets than the data holds", WithOctet(hello, 26, "0B")},
        {"more than 160 septets", WithOctet(hello, 26, "A1")},
        {"an odd number of digits", hello + "0"},
        {"no hexadecimal digit", WithOctet(hello, 5, "0G")},
        {"data after the text", hello + "00"},
        {"a centre's address beyond the PDU", WithOctet(hello, 0, "FF")},
        {"a sender's length beyond the PDU", WithOctet(hello, 9, "FF")},
        {"a month 13", WithOctet(hello, 20, "31")},
        {"a time stamp digit beyond 9", WithOctet(hello, 19, "9A")},
        {"an SMS-SUBMIT", WithOctet(hello, 8, "01")},
        {"an odd number of UCS-2 octets", WithOctet(ucs2, 30, "07").substr(0, 76)},
        {"a header beyond the data",
         WithOctet(parts, 26, "0A").substr(0, 54) + "0F" + std::string(16, '0')},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(DecodeSmsDeliver(c.pdu).has_value()) << c.what;
    }
}

TEST(SmsPdu, ExtensionTableAndUnknownEscapes) {
    // Septets by the tables: "€[]" through the escape, an escape to a code the extension table
    // lacks shows the main table's character, a lone escape at the end a blank.
    const std::vector<std::uint8_t> septets = {0x1B, 0x65, 0x1B, 0x3C, 0x1B,
                                               0x3E, 0x1B, 0x41, 0x11, 0x1B};
    EXPECT_EQ(GsmToUtf8(septets), "\u20AC[]A_ ");
    // "hellohello" packed: 10 septets in 9 octets, and not from 8 of them.
    const std::vector<std::uint8_t> packed = {0xE8, 0x32, 0x9B, 0xFD, 0x46, 0x97, 0xD9, 0xEC, 0x37};
    EXPECT_EQ(GsmToUtf8(*UnpackSeptets(packed, 0, 10)), "hellohello");
    EXPECT_FALSE(UnpackSeptets({packed.begin(), packed.end() - 1}, 0, 10).has_value());
}

TEST(SmsInbox, JoinsPartsInOrderWhateverTheOrderTheyCameIn) {
    const auto one = *DecodeSmsDeliver(kPartOne);
    const auto two = *DecodeSmsDeliver(kPartTwo);
    const auto hello = *DecodeSmsDeliver(kHelloHello);
    const std::string whole =
        "This is a very long test designed to exercise multi part capability. It should show up "
        "as one message, not as two, as the underlying encoding represents that the parts are "
        "related to one another. ";
    const std::int64_t now = two.time.UtcSeconds() + 60;
    for (const auto& stored : {std::vector<StoredSms>{{3, one}, {7, two}, {1, hello}},
                               std::vector<StoredSms>{{7, two}, {1, hello}, {3, one}}}) {
        const auto inbox = JoinSms(stored, now);
        ASSERT_EQ(inbox.size(), 2u);
        EXPECT_EQ(inbox[0].text, whole);  // 2012 before 1999: newest first
        EXPECT_EQ(inbox[0].sender, "+16175046925");
        EXPECT_EQ(inbox[0].time, one.time);
        EXPECT_EQ(inbox[0].parts, InboxMessage::Parts::Whole);
        EXPECT_EQ(std::set<int>(inbox[0].indexes.begin(), inbox[0].indexes.end()),
                  (std::set<int>{3, 7}));
        EXPECT_EQ(inbox[1].text, "hellohello");
        EXPECT_EQ(inbox[1].indexes, std::vector<int>{1});
    }
}

TEST(SmsInbox, AMissingPartIsWaitedForADayThenTheMessageIsIncomplete) {
    const auto two = *DecodeSmsDeliver(kPartTwo);
    const std::int64_t arrived = two.time.UtcSeconds();
    const struct {
        std::int64_t now;
        InboxMessage::Parts parts;
    } cases[] = {
        {arrived + 60, InboxMessage::Parts::Waiting},
        {arrived + 24 * 3600 - 1, InboxMessage::Parts::Waiting},
        {arrived + 24 * 3600, InboxMessage::Parts::Incomplete},
    };
    for (const auto& c : cases) {
        const auto inbox = JoinSms({{7, two}, {8, two}}, c.now);  // stored twice as well
        ASSERT_EQ(inbox.size(), 1u);
        EXPECT_EQ(inbox[0].parts, c.parts);
        EXPECT_EQ(inbox[0].text, "\u2026that the parts are related to one another. ");
        EXPECT_EQ(inbox[0].indexes, (std::vector<int>{7, 8}));
    }
}
