#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "modem/SmsInbox.h"
#include "modem/SmsPdu.h"
#include "sim/SmsEncoder.h"
#include "tests/modem/PublishedPdus.h"

namespace {

// The PDU without the service centre's address (its first octet counts the octets after it):
// what the network wrote, whichever centre passed it on. The bit that fills a concatenation
// header up to whole septets is left out too: the encoder writes 0 there, the network of the
// published parts wrote 1, and no receiver reads it.
std::string WithoutCentre(const std::string& pdu) {
    std::string tpdu = pdu.substr(2 + 2 * std::stoul(pdu.substr(0, 2), nullptr, 16));
    const bool header = std::stoul(tpdu.substr(0, 2), nullptr, 16) & 0x40;
    if (header) {
        // After the first octet, the sender (its digits' count, type, digits), PID, DCS, the
        // time stamp and the data length: the header's length and the header.
        const std::size_t at =
            2 + 4 + (std::stoul(tpdu.substr(2, 2), nullptr, 16) + 1) / 2 * 2 + 4 + 14 + 2;
        const std::size_t text = at + 2 + 2 * std::stoul(tpdu.substr(at, 2), nullptr, 16);
        char octet[3];
        std::snprintf(octet, sizeof octet, "%02X",
                      static_cast<unsigned>(std::stoul(tpdu.substr(text, 2), nullptr, 16) & 0xFE));
        tpdu.replace(text, 2, octet);
    }
    return tpdu;
}

}  // namespace

TEST(SmsEncoder, WritesWhatNetworksWrote) {
    const std::string whole =
        "This is a very long test designed to exercise multi part capability. It should show up "
        "as one message, not as two, as the underlying encoding represents that the parts are "
        "related to one another. ";
    const struct {
        const char* published;
        std::string sender;
        std::string text;
        sim::SmsStamp stamp;
        unsigned part;  // of the encoded message, from 0
        unsigned reference;
    } cases[] = {
        {kExtendedCharacters,
         "+16175927198",
         "Here's a longer message [{with some extended characters}] thrown in, such as \u00A3 and "
         "\u03A9\u03A0\u03A8 and \u00A7\u00BF as well.",
         {2011, 2, 28, 11, 50, 50, -300},
         0,
         0},
        {kAlphanumericUcs2,
         "InternetSMS",
         "\u0442\u0435\u0441\u0442",
         {2011, 3, 29, 19, 20, 4, 240},
         0,
         0},
        {kPartOne, "+16175046925", whole, {2012, 4, 25, 19, 56, 50, -240}, 0, 0x4C},
        {kPartTwo, "+16175046925", whole, {2012, 4, 25, 19, 56, 51, -240}, 1, 0x4C},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sender);
        const auto pdus = sim::EncodeSmsDeliver(c.sender, c.text, c.stamp,
                                                static_cast<std::uint8_t>(c.reference));
        ASSERT_GT(pdus.size(), c.part);
        EXPECT_EQ(WithoutCentre(pdus[c.part]), WithoutCentre(c.published));
    }
}

TEST(SmsEncoder, WhatItWritesTheProgramReads) {
    const std::string euro = "Rechnung 5 \u20AC [Tarif] ";
    const std::string emoji = "Gute Reise \U0001F600 \u2013 ";
    const struct {
        std::string text;
        std::size_t parts;
    } cases[] = {
        {euro, 1},
        {emoji, 1},
        {"", 1},
        // 160 septets fill one PDU; an escaped character counts two and is never cut.
        {std::string(160, 'x'), 1},
        {std::string(159, 'x') + "]", 2},
        {std::string(152, 'x') + "\u20AC" + std::string(200, 'y'), 3},
        {std::string(400, 'a'), 3},
        {[&] {
             std::string text;
             for (int i = 0; i < 10; ++i) {
                 text += emoji;
             }
             return text;
         }(),
         3},
    };
    const sim::SmsStamp stamp{2026, 12, 16, 9, 5, 7, 60};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto pdus = sim::EncodeSmsDeliver("Vodafone", c.text, stamp, 0xA7);
        ASSERT_EQ(pdus.size(), c.parts);
        std::vector<StoredSms> stored;
        for (std::size_t i = 0; i < pdus.size(); ++i) {
            const auto message = DecodeSmsDeliver(pdus[i]);
            ASSERT_TRUE(message.has_value()) << pdus[i];
            EXPECT_EQ(message->sender, "Vodafone");
            EXPECT_EQ(message->time, (SmsTime{2026, 12, 16, 9, 5, 7, 60}));
            if (c.parts > 1) {
                EXPECT_EQ(message->part, (SmsPartOf{0xA7, static_cast<unsigned>(c.parts),
                                                    static_cast<unsigned>(i + 1)}));
            }
            stored.push_back({static_cast<int>(i) + 1, *message});
        }
        const auto inbox = JoinSms(stored, 0);
        ASSERT_EQ(inbox.size(), 1u);
        EXPECT_EQ(inbox[0].text, c.text);
        EXPECT_EQ(inbox[0].parts, InboxMessage::Parts::Whole);
    }
    // A zone west of UTC and a national number.
    const auto west = DecodeSmsDeliver(
        sim::EncodeSmsDeliver("0171234", "a", {2030, 1, 2, 3, 4, 5, -210}, 0).front());
    ASSERT_TRUE(west.has_value());
    EXPECT_EQ(west->sender, "0171234");
    EXPECT_EQ(west->time, (SmsTime{2030, 1, 2, 3, 4, 5, -210}));
}
