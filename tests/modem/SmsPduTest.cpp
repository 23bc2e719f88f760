/*
 * Checks SMS-DELIVER decoding on published PDUs, its refusal of malformed ones, GSM 7-bit
 * unpacking and the table lookups, and the inbox's joining of message parts. DecodeSmsDeliver
 * gives a sender, a time with its zone offset in minutes, the text and optional part information,
 * or nothing at all. JoinSms takes stored messages with their storage indexes and the current
 * time. It returns inbox entries newest first, with parts joined by their reference. A set whose
 * parts are still missing is marked Waiting for a day, then Incomplete.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "modem/GsmAlphabet.h"
#include "modem/SmsInbox.h"
#include "modem/SmsPdu.h"
#include "tests/modem/PublishedPdus.h"

namespace {

// The PDU with its octet at the place replaced.
std::string WithOctet(const std::string& pdu, std::size_t place, const char* octet) {
    // The PDU is hexadecimal with two characters per octet, so octet n starts at character 2n;
    // place 26 replaces characters 52 and 53. The octet must be exactly two characters or
    // everything after it shifts.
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
        // Failures name the case by its sender.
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
    // Worked cases: 0x0B is 11 septets where the text holds 10; 0xA1 is 161. Time digits are
    // swapped in each octet, so "31" reads as month 13. Octet 8 is the message type octet, where
    // 01 marks an SMS-SUBMIT. The UCS-2 PDU is cut to 76 characters, 38 octets, so 7 data octets
    // really follow octet 30 and only their odd count is wrong. The header case cuts at octet 27,
    // claims 10 septets (9 octets), then gives a header length of 15 with 8 octets after it.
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
        // Any flaw must give no message at all, not a partly decoded one.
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
    // 10 septets of 7 bits are 70 bits, which need 9 octets (72 bits). The 8 octets below hold
    // only 64 bits, so unpacking fails.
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
    // The same three messages in two orders must give the same inbox.
    for (const auto& stored : {std::vector<StoredSms>{{3, one}, {7, two}, {1, hello}},
                               std::vector<StoredSms>{{7, two}, {1, hello}, {3, one}}}) {
        const auto inbox = JoinSms(stored, now);
        ASSERT_EQ(inbox.size(), 2u);
        EXPECT_EQ(inbox[0].text, whole);  // 2012 before 1999: newest first
        EXPECT_EQ(inbox[0].sender, "+16175046925");
        // The joined message takes part one's time.
        EXPECT_EQ(inbox[0].time, one.time);
        EXPECT_EQ(inbox[0].parts, InboxMessage::Parts::Whole);
        // Compared as sets, since the order of indexes within a joined message is not fixed here.
        EXPECT_EQ(std::set<int>(inbox[0].indexes.begin(), inbox[0].indexes.end()),
                  (std::set<int>{3, 7}));
        EXPECT_EQ(inbox[1].text, "hellohello");
        EXPECT_EQ(inbox[1].indexes, std::vector<int>{1});
    }
}

TEST(SmsInbox, AMissingPartIsWaitedForADayThenTheMessageIsIncomplete) {
    const auto two = *DecodeSmsDeliver(kPartTwo);
    const std::int64_t arrived = two.time.UtcSeconds();
    // The boundary is 86400 seconds after the part's own time stamp: one second before it the part
    // still waits, and at it the message is Incomplete.
    const struct {
        std::int64_t now;
        InboxMessage::Parts parts;
    } cases[] = {
        {arrived + 60, InboxMessage::Parts::Waiting},
        {arrived + 24 * 3600 - 1, InboxMessage::Parts::Waiting},
        {arrived + 24 * 3600, InboxMessage::Parts::Incomplete},
    };
    for (const auto& c : cases) {
        // A part stored twice keeps both indexes but its text once.
        const auto inbox = JoinSms({{7, two}, {8, two}}, c.now);  // stored twice as well
        ASSERT_EQ(inbox.size(), 1u);
        EXPECT_EQ(inbox[0].parts, c.parts);
        // The leading ellipsis stands for the missing first part.
        EXPECT_EQ(inbox[0].text, "\u2026that the parts are related to one another. ");
        EXPECT_EQ(inbox[0].indexes, (std::vector<int>{7, 8}));
    }
}
