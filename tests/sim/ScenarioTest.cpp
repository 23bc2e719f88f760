/*
 * Tests for sim::ParseScenario, which reads scenario text one line at a time and returns either a
 * sim::Scenario or an error that names the failing line, and for sim::Unescape, which turns
 * backslash escapes into bytes. Each test parses a text, then checks the scenario field when it is
 * set or the error text when it is not. Together they cover the defaults for an empty text, every
 * kind of line, rejected lines, and the escape rules that reply, send and message text depend on.
 */
#include <gtest/gtest.h>

#include "sim/Scenario.h"

using sim::ParseScenario;

// A text with only a comment and blank lines still gives a scenario: a ready SIM, LTE, a ping list
// of "*" and the module port driver.
TEST(Scenario, EmptyTextGivesTheDefaultNetwork) {
    const auto result = ParseScenario("# nothing but a comment\n\n");
    ASSERT_TRUE(result.scenario) << result.error;
    EXPECT_EQ(result.scenario->sim, sim::SimCard::Ready);
    EXPECT_EQ(result.scenario->tech, sim::RadioTech::Lte);
    EXPECT_EQ(result.scenario->pingApns, std::vector<std::string>{"*"});
    EXPECT_EQ(result.scenario->driver, sim::PortDriver::Module);
}

// One line of each kind. The two "reply" lines for the same command add up instead of replacing
// each other, so that command holds two replies.
TEST(Scenario, ReadsEveryKindOfLine) {
    const auto result = ParseScenario(
        "sim pin 4711\n"
        "iccid 8901\n"
        "network 310 260 \"T-Mobile US\"\n"
        "tech 3G\n"
        "signal -95\n"
        "radio off\n"
        "ping-apns fast.t-mobile.com epc.tmobile.com\n"
        "ping-format compact\n"
        "ping refuse\n"
        "ping-timeout 20\n"
        "latency 15\n"
        "split 3 5\n"
        "reply AT+CGMI => \\r\\nACME\\r\\n\\r\\nOK\\r\\n\n"
        "reply AT+CGMI => \\r\\nERROR\\r\\n\n"
        "unplug-on AT+COPS?\n"
        "at 1.5 signal -110\n"
        "at 2 send \\r\\n+CIEV: rssi,1\\r\\n\n"
        "at 9 unplug\n"
        "dial fail 2 678\n"
        "rates 1000 200 5000000000 7\n"
        "driver generic\n"
        "network-side exec pppd notty  auth \"x y\"\n");
    ASSERT_TRUE(result.scenario) << result.error;
    const sim::Scenario& s = *result.scenario;
    EXPECT_EQ(s.sim, sim::SimCard::PinNeeded);
    EXPECT_EQ(s.pin, "4711");
    EXPECT_EQ(s.mcc, "310");
    EXPECT_EQ(s.mnc, "260");
    EXPECT_EQ(s.operatorName, "T-Mobile US");
    EXPECT_EQ(s.tech, sim::RadioTech::Umts);
    EXPECT_EQ(s.signalDbm, -95);
    EXPECT_FALSE(s.radioOn);
    EXPECT_EQ(s.pingApns.size(), 2u);
    EXPECT_TRUE(s.pingCompact);
    EXPECT_TRUE(s.pingRefused);
    EXPECT_EQ(s.pingTimeoutMs, 20);
    EXPECT_EQ(s.latencyMs, 15);
    EXPECT_EQ(s.splitParts, 3);
    EXPECT_EQ(s.splitPauseMs, 5);
    ASSERT_EQ(s.replies.at("AT+CGMI").size(), 2u);
    EXPECT_EQ(s.replies.at("AT+CGMI")[0], "\r\nACME\r\n\r\nOK\r\n");
    EXPECT_EQ(s.unplugOnCommand, "AT+COPS?");
    // The three "at" lines become timeline entries in the order written; the "send" argument is
    // stored after its escapes are unescaped.
    ASSERT_EQ(s.timeline.size(), 3u);
    EXPECT_DOUBLE_EQ(s.timeline[0].atSeconds, 1.5);
    EXPECT_EQ(s.timeline[1].argument, "\r\n+CIEV: rssi,1\r\n");
    EXPECT_EQ(s.dial.kind, sim::DialBehaviour::Kind::FailAt);
    EXPECT_EQ(s.dial.state, 2u);
    EXPECT_EQ(s.dial.error, 678u);
    EXPECT_EQ(s.rxBytesPerSecond, 1000u);
    // The third "rates" number, 5000000000, does not fit in 32 bits; this check shows it is kept
    // whole.
    EXPECT_EQ(s.rxBytesAtStart, 5000000000u);
    EXPECT_EQ(s.txBytesAtStart, 7u);
    EXPECT_EQ(s.driver, sim::PortDriver::Generic);
    EXPECT_EQ(s.networkSide, "exec pppd notty  auth \"x y\"");  // for the shell as written
}

TEST(Scenario, TheOperatorNameIsEverythingAfterTheNetworkCode) {
    // The MNC may also stand inside the MCC or the name.
    const auto result = ParseScenario("network 262 62 \"Foo 62\"\n");
    ASSERT_TRUE(result.scenario) << result.error;
    // The codes are taken by position, so the "62" inside "262" and inside the name does not get
    // in the way.
    EXPECT_EQ(result.scenario->mcc, "262");
    EXPECT_EQ(result.scenario->mnc, "62");
    EXPECT_EQ(result.scenario->operatorName, "Foo 62");
}

TEST(Scenario, BadLinesNameTheirLine) {
    // Unknown keywords, missing or extra words, values out of range, bad SMS senders, stamps or
    // text, and USSD lines with a bad code or wrong word order.
    const char* bad[] = {
        "sim maybe",
        "network 26 01 x",
        "tech 5G",
        "signal strong",
        "radio dim",
        "latency -3",
        "split 0 5",
        "reply AT+CGMI",
        "at soon unplug",
        "at 1 dance",
        "dial refuse x",
        "frobnicate 1",
        "ping-format loose",
        "rates 1",
        // Values the simulator cannot represent are refused, not wrapped.
        "signal -2147483648",
        "signal 5",
        "at 1 signal -99999999999",
        "at 1e300 unplug",
        "at inf unplug",
        "network 262 01",
        "rates 1 2 3",
        "network-side",
        "sms +49171",
        "sms +49+171 hello",
        "sms AVeryLongName hello",
        "sms Ж hello",
        "sms +49171 2026-13-01T10:00:00+01:00 hello",
        "sms +49171 2026-12-01T10:00:00+01:10 hello",
        "sms +49171 2026-12-01T10:00:00+01:00",
        "at 1 sms Telekom",
        "ussd *100#",
        "ussd *100#\" answer x",
        "ussd *100# after x answer y",
        "ussd *100# reply y",
        "ussd *100# error now",
        "driver vendor",
    };
    for (const char* line : bad) {
        const auto result = ParseScenario(std::string("# first\n") + line + "\n");
        EXPECT_FALSE(result.scenario) << line;
        // rfind with a start position of 0 only matches at the very beginning, so this checks that
        // the error starts with the prefix.
        EXPECT_EQ(result.error.rfind("line 2: ", 0), 0u) << line << " -> " << result.error;
    }
}

TEST(Scenario, MessagesAndUssdAnswers) {
    const auto result = ParseScenario(
        "sms +4917012345 Hallo\\nWelt\n"
        "sms Telekom 2026-12-01T10:05:30-03:30 \"80 % verbraucht\"\n"
        "at 2.5 sms 1234 neu\n"
        "ussd *100# answer Guthaben 5,00 €\n"
        "ussd *101# after 2.5 ask \"1 Ja\\n2 Nein\"\n"
        "ussd *102# error\n"
        "ussd *103# silent\n");
    ASSERT_TRUE(result.scenario) << result.error;
    const sim::Scenario& s = *result.scenario;
    ASSERT_EQ(s.messages.size(), 2u);
    EXPECT_EQ(s.messages[0].sender, "+4917012345");
    // A message without a stamp keeps an empty optional.
    EXPECT_FALSE(s.messages[0].stamp.has_value());
    EXPECT_EQ(s.messages[0].text, "Hallo\nWelt");
    EXPECT_EQ(s.messages[1].sender, "Telekom");
    ASSERT_TRUE(s.messages[1].stamp.has_value());
    EXPECT_EQ(s.messages[1].stamp->minute, 5);
    // The zone -03:30 becomes -210 minutes; the sign applies to the hours and the minutes
    // together.
    EXPECT_EQ(s.messages[1].stamp->zoneMinutes, -210);
    EXPECT_EQ(s.messages[1].text, "80 % verbraucht");
    ASSERT_EQ(s.timeline.size(), 1u);
    EXPECT_EQ(s.timeline[0].action, "sms");
    // A timed "sms" keeps its raw argument, and ParseSms reads it again, just as the first time.
    EXPECT_EQ(sim::ParseSms(s.timeline[0].argument)->text, "neu");
    using Kind = sim::UssdBehaviour::Kind;
    EXPECT_EQ(s.ussd.at("*100#").kind, Kind::Answer);
    // Unquoted answer text is everything after "answer", spaces and the UTF-8 euro sign included.
    EXPECT_EQ(s.ussd.at("*100#").text, "Guthaben 5,00 €");
    EXPECT_EQ(s.ussd.at("*101#").kind, Kind::Ask);
    // "after 2.5" becomes 2500 ms.
    EXPECT_EQ(s.ussd.at("*101#").delayMs, 2500);
    EXPECT_EQ(s.ussd.at("*101#").text, "1 Ja\n2 Nein");
    EXPECT_EQ(s.ussd.at("*102#").kind, Kind::Error);
    EXPECT_EQ(s.ussd.at("*103#").kind, Kind::Silent);
}

TEST(Scenario, UnescapeTurnsEscapesIntoBytes) {
    // With fewer than two hex digits, "\x4" drops its backslash and stays as "x4".
    EXPECT_EQ(sim::Unescape(R"(a\r\n\t\\\"\x41\x4)"),
              "a\r\n\t\\\"A"
              "x4");
    // "\0" gives a NUL byte, so the expected string is built with an explicit length of 2.
    EXPECT_EQ(sim::Unescape(R"(\0z)"), std::string("\0z", 2));
    // Exactly two hexadecimal digits make a byte; a sign is not a digit.
    EXPECT_EQ(sim::Unescape(R"(\x-1\x+1\xg0)"), "x-1x+1xg0");
}
