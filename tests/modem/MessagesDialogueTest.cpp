/*
 * Drives the modem's message and USSD dialogue against a simulator through CDialogueHarness, whose
 * script text sets the messages on the SIM and how each code is answered. Each test runs the
 * harness until named events reach the window, then checks those events and the AT commands the
 * simulator received, in order. kThreeMessages holds three sms lines, and the last one's text is
 * supplied by ThreePartText, which the inbox shows as one message joined from three stored
 * indexes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "dialup/DialUp.h"
#include "modem/DialUpState.h"
#include "tests/support/DialogueHarness.h"
#include "tests/support/SmsTexts.h"

using namespace std::chrono_literals;

namespace {

// Three messages on the SIM: one joined from three parts, one with € and an emoji, one plain.
const char kThreeMessages[] =
    "sms Telekom 2026-12-01T09:00:00+01:00 Ihr Datenvolumen ist zu 80 % verbraucht.\n"
    "sms +4917012345 2026-12-02T10:30:00+01:00 Rechnung 5 \u20AC [bezahlt] \U0001F600\n"
    "sms Vodafone 2026-12-03T11:00:00+01:00 ";

std::size_t Count(const std::vector<std::string>& commands, const std::string& command) {
    // The number of times the exact command was sent, used to tell whether another listing took
    // place.
    return static_cast<std::size_t>(std::count(commands.begin(), commands.end(), command));
}

}  // namespace

TEST(MessagesDialogue, MessagesAreReadAfterTheApnAndJoined) {
    CDialogueHarness h(kThreeMessages + ThreePartText() + "\n");
    ASSERT_TRUE(h.StartModem());
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_MESSAGES 3"));
    const auto inbox = h.modem->Inbox();
    ASSERT_EQ(inbox.size(), 3u);
    EXPECT_EQ(inbox[0].sender, "Vodafone");  // newest first
    EXPECT_EQ(inbox[0].text, ThreePartText());
    // indexes keeps the storage index of each part, in order, so DeleteMessage can remove all of
    // them.
    EXPECT_EQ(inbox[0].indexes, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(inbox[1].sender, "+4917012345");
    EXPECT_EQ(inbox[1].text, "Rechnung 5 \u20AC [bezahlt] \U0001F600");
    EXPECT_EQ(inbox[2].text, "Ihr Datenvolumen ist zu 80 % verbraucht.");
    // The +01:00 offset of the sending time gives 60 minutes.
    EXPECT_EQ(inbox[2].time.zoneMinutes, 60);
    // Nobody had read them: listed as unread, and read from then on.
    EXPECT_TRUE(
        std::all_of(inbox.begin(), inbox.end(), [](const InboxMessage& m) { return m.unread; }));
    // Read after the APN was found (its ping), so that the start is not slowed down; messages
    // known at the start are not announced as new.
    const auto commands = h.simulator->Commands();
    const auto ping = std::find_if(commands.begin(), commands.end(),
                                   [](const std::string& c) { return c.rfind("AT^SISX", 0) == 0; });
    const auto list = std::find(commands.begin(), commands.end(), "AT+CMGL=4");
    ASSERT_NE(list, commands.end());
    // If no AT^SISX was sent, ping equals end and this comparison fails, since the listing was
    // found before end.
    EXPECT_LT(ping - commands.begin(), list - commands.begin());
    // The message format and new-message indication settings must both precede the first
    // AT+CMGL=4.
    EXPECT_TRUE(std::find(commands.begin(), list, "AT+CMGF=0") != list);
    EXPECT_TRUE(std::find(commands.begin(), list, "AT+CNMI=2,1,0,0,0") != list);
    EXPECT_TRUE(std::none_of(h.events.begin(), h.events.end(), [](const std::string& e) {
        return e.rfind("MODEM_EVENT_NEW_MESSAGE", 0) == 0;
    }));

    // Deleting the joined message deletes its three parts.
    h.modem->DeleteMessage(inbox[0].indexes);
    // The deletion sends one AT+CMGD per stored part and then lists again, so the count drops to
    // 2.
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_MESSAGES 2"));
    EXPECT_EQ(h.CommandsStartingWith("AT+CMGD="),
              (std::vector<std::string>{"AT+CMGD=3", "AT+CMGD=4", "AT+CMGD=5"}));
    ASSERT_EQ(h.modem->Inbox().size(), 2u);
    // The earlier listing marked the remaining messages as read.
    EXPECT_FALSE(h.modem->Inbox()[0].unread);
}

TEST(MessagesDialogue, ANewMessageIsReadAtOnceDuringAConnectionButNotWhileADialIsUnderWay) {
    CDialogueHarness h("");
    ASSERT_TRUE(h.StartModem());
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_MESSAGES 0"));
    ASSERT_TRUE(h.modem->Connect(kPhonebookEntryName, "", ""));
    ASSERT_TRUE(h.RunUntil([] { return g_bRasConnected != 0; }));
    h.simulator->DeliverSms({"+4917099", std::nullopt, "Zweiter Teil folgt"});
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_NEW_MESSAGE +4917099: Zweiter Teil folgt"));
    // A new message during a connection is announced and then read, so the inbox count follows it.
    EXPECT_TRUE(h.RunUntilEvent("MODEM_EVENT_MESSAGES 1"));
    h.modem->HangUp();
    ASSERT_TRUE(h.RunUntil([] { return g_bRasConnected == 0; }));

    // While the data port dials, the announcement waits; the dial's end lets the reading go.
    const std::size_t lists = Count(h.simulator->Commands(), "AT+CMGL=4");
    // While g_bRasDialing is set, 1.5 s of running must send no further AT+CMGL=4; clearing it
    // lets the deferred announcement through.
    g_bRasDialing = 1;
    h.simulator->DeliverSms({"Telekom", std::nullopt, "Pass endet morgen"});
    h.RunFor(1500ms);
    EXPECT_EQ(Count(h.simulator->Commands(), "AT+CMGL=4"), lists);
    g_bRasDialing = 0;
    EXPECT_TRUE(h.RunUntilEvent("MODEM_EVENT_NEW_MESSAGE Telekom: Pass endet morgen"));
}

TEST(MessagesDialogue, UssdAnswersQuestionsRefusalsAndSilence) {
    CDialogueHarness h(
        "ussd *100# answer Guthaben: 5,00 \u20AC\n"
        "ussd *101# after 2 answer Restvolumen 1,2 GB\n"
        "ussd *102# ask 1 Tarif\\n2 Ende\n"
        "ussd 1 answer Tarif M\n"
        "ussd *103# error\n"
        "ussd *104# silent\n");
    // The script has codes that answer at once, after a delay, with a question, with an error, and
    // not at all.
    h.commandLimit = 5s;
    ASSERT_TRUE(h.StartModem());
    // m_ussdLimit bounds the wait for an answer: the silent code fails with "did not answer" after
    // 2 s and its session is cancelled with AT+CUSD=2.
    h.modem->m_ussdLimit = 2s;
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_MESSAGES 0"));
    const struct {
        const char* code;
        std::string event;
    } cases[] = {
        {"*100#", "MODEM_EVENT_USSD_ANSWER Guthaben: 5,00 \u20AC"},
        {"*101#", "MODEM_EVENT_USSD_ANSWER Restvolumen 1,2 GB"},
        {"*102#", "MODEM_EVENT_USSD_QUESTION 1 Tarif\n2 Ende"},
        {"1", "MODEM_EVENT_USSD_ANSWER Tarif M"},
        {"*103#", "MODEM_EVENT_USSD_FAILED the network or the module does not offer this service"},
        {"*999#", "MODEM_EVENT_USSD_FAILED the network does not offer this service"},
        {"*104#", "MODEM_EVENT_USSD_FAILED the network did not answer"},
    };
    // Each code is sent and the matching event awaited in turn; *999# is not in the script, and
    // "1" answers the question raised by *102#.
    for (const auto& c : cases) {
        ASSERT_TRUE(h.modem->SendUssd(c.code));
        EXPECT_TRUE(h.RunUntilEvent(c.event)) << c.code;
    }
    // The silent code's session was cancelled; the question's was not.
    EXPECT_TRUE(h.RunUntilCommand("AT+CUSD=2"));
    // Exactly one cancel: the question's session stays open for the reply.
    EXPECT_EQ(h.CommandsStartingWith("AT+CUSD=2"), std::vector<std::string>{"AT+CUSD=2"});
    // Only a code reaches the command line.
    for (const char* bad : {"", "*100#\r\nAT+CFUN=4", "*100#\",15;+CFUN=4;+CUSD=1,\"1", "#1a#"}) {
        EXPECT_FALSE(h.modem->SendUssd(bad)) << bad;
    }
    h.RunFor(300ms);
    // None of the refused texts sent their appended command, and AT+CUSD=1 went out once per case.
    EXPECT_TRUE(h.CommandsStartingWith("AT+CFUN=4").empty());
    EXPECT_EQ(h.CommandsStartingWith("AT+CUSD=1,").size(), std::size(cases));
}
