// The Messages window on the simulator: the real modem object and its dialogue, the window's
// behaviour on a fake of the Messages view. The list, the unread count in the tray's tooltip,
// one notification per new message, Delete, and USSD codes with their answers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "modem/ModemEvents.h"
#include "stores/AppProfile.h"
#include "stores/Settings.h"
#include "tests/support/FakeMessagesView.h"
#include "tests/support/Files.h"
#include "tests/support/SmsTexts.h"
#include "tests/support/WindowOnSimulator.h"
#include "ui/ControlIds.h"

namespace {

std::string UniqueProfile() {
    static int counter = 0;
    return TestScopedName("qp715-messages") + "-" + std::to_string(counter++);
}

// Local time two hours east of UTC, all year round, for the list's times; the zone before
// comes back when the test ends, so that the tests after it keep theirs.
class CZoneTwoHoursEast {
  public:
    CZoneTwoHoursEast() {
        if (const char* zone = std::getenv("TZ")) {
            m_before = zone;
        }
        Set("XYZ-2");
    }
    ~CZoneTwoHoursEast() { Set(m_before); }
    CZoneTwoHoursEast(const CZoneTwoHoursEast&) = delete;
    CZoneTwoHoursEast& operator=(const CZoneTwoHoursEast&) = delete;

  private:
    // An empty zone: none set, the system's own.
    static void Set(const std::optional<std::string>& zone) {
#ifdef _WIN32
        _putenv(("TZ=" + zone.value_or("")).c_str());
        _tzset();
#else
        if (zone) {
            ::setenv("TZ", zone->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
#endif
    }

    std::optional<std::string> m_before;
};

// The simulator's SIM with three messages (one with € and an emoji, one in three parts), and
// the network's answers to USSD codes.
const char kScenario[] =
    "sms Telekom 2026-12-01T09:00:00+01:00 Ihr Datenvolumen ist zu 80 % verbraucht.\\nMehr: "
    "*100#\n"
    "sms +4917012345 2026-12-02T10:30:00+01:00 Rechnung 5 \u20AC [bezahlt] \U0001F600\n"
    "sms Vodafone 2026-12-03T11:00:00-03:30 $LONG\n"
    "ussd *100# answer Guthaben: 5,00 \u20AC\n"
    "ussd *101# error\n"
    "ussd *102# ask 1 Tarif\\n2 Ende\n"
    "ussd 2 answer Auf Wiedersehen\n";

std::string Scenario() {
    std::string scenario = kScenario;
    scenario.replace(scenario.find("$LONG"), 5, ThreePartText());
    return scenario;
}

class CMessagesRoad : public CWindowOnSimulator {
  public:
    CMessagesRoad() : CWindowOnSimulator(Scenario(), UniqueProfile()) {
        EXPECT_EQ(setUp, CPlatformServices::SetUpResult::Ok) << setUpError;
        dlg->OnInitDialog();
        dlg->OnCommand(ID_TRAY_MESSAGES);
        if (view.messagesWindow != nullptr) {
            view.messagesWindow->Attach(messages);
        }
    }
    ~CMessagesRoad() {
        if (view.messagesWindow != nullptr) {
            view.messagesWindow->Detach();
        }
    }
    CMessagesRoad(const CMessagesRoad&) = delete;
    CMessagesRoad& operator=(const CMessagesRoad&) = delete;

    bool RunUntilRows(std::size_t count) {
        return RunUntil([&] { return messages.rows.size() == count; });
    }
    bool RunUntilAnswer(const std::string& answer) {
        return RunUntil([&] { return messages.answer == answer; });
    }
    int UssdCommands() {
        int count = 0;
        for (const std::string& command : Simulator()->Commands()) {
            count += command.rfind("AT+CUSD=1,", 0) == 0 ? 1 : 0;
        }
        return count;
    }

    CFakeMessagesView messages;

  private:
    CZoneTwoHoursEast m_zone;
};

}  // namespace

// The SIM's messages newest first, their times in local time; those there at the start are no
// news, but unread as the module lists them; one that arrives is notified once; each is unread
// until it is shown; Delete deletes all the parts of a joined message.
TEST(MessagesWindow, ListsNotifiesOnceAndDeletesWhole) {
    CMessagesRoad road;
    ASSERT_TRUE(road.view.messagesWindow != nullptr);
    ASSERT_TRUE(road.RunUntilRows(3));
    EXPECT_EQ(
        road.messages.rows,
        (std::vector<MessageRow>{
            {"Vodafone", "2026-12-03 16:30", ThreePartText(), true},
            {"+4917012345", "2026-12-02 11:30", "Rechnung 5 \u20AC [bezahlt] \U0001F600", true},
            {"Telekom", "2026-12-01 10:00", "Ihr Datenvolumen ist zu 80 % verbraucht.", true},
        }));
    EXPECT_EQ(road.messages.chosen, std::nullopt);
    EXPECT_FALSE(road.messages.deleteEnabled);
    EXPECT_TRUE(road.view.notifications.empty());
    EXPECT_NE(road.view.toolTip.find("\n3 unread messages"), std::string::npos)
        << road.view.toolTip;

    // A control and a bidirectional override from the network reach the screen as blanks.
    road.Simulator()->DeliverSms({"+4917099", std::nullopt,
                                  "Neu\u202Eab\x1b"
                                  "c\nzweite Zeile"});
    ASSERT_TRUE(road.RunUntilRows(4));
    EXPECT_EQ(road.view.notifications, std::vector<std::string>{"Message from +4917099|Neu ab c"});
    EXPECT_EQ(road.messages.rows[0].firstLine, "Neu ab c");
    EXPECT_TRUE(road.messages.rows[0].unread);
    EXPECT_EQ(road.dlg->m_messages.UnreadCount(), 4u);
    EXPECT_NE(road.view.toolTip.find("\n4 unread messages"), std::string::npos)
        << road.view.toolTip;

    road.view.messagesWindow->OnChoose(0);
    EXPECT_EQ(road.messages.messageText, "Neu ab c\nzweite Zeile");
    EXPECT_FALSE(road.messages.rows[0].unread);
    EXPECT_NE(road.view.toolTip.find("\n3 unread messages"), std::string::npos)
        << road.view.toolTip;

    road.view.messagesWindow->OnChoose(3);
    EXPECT_EQ(road.messages.messageText, "Ihr Datenvolumen ist zu 80 % verbraucht.\nMehr: *100#");
    road.view.messagesWindow->OnChoose(1);
    EXPECT_TRUE(road.messages.deleteEnabled);
    road.view.messagesWindow->OnDelete();
    ASSERT_TRUE(road.RunUntilRows(3));
    for (const char* part : {"AT+CMGD=3", "AT+CMGD=4", "AT+CMGD=5"}) {
        EXPECT_EQ(road.CommandCount(part), 1) << part;
    }
    EXPECT_EQ(road.messages.rows[1].sender, "+4917012345");
    EXPECT_TRUE(road.messages.rows[1].unread);
    EXPECT_FALSE(road.messages.rows[2].unread);  // shown once
    EXPECT_NE(road.view.toolTip.find("\n1 unread message"), std::string::npos) << road.view.toolTip;
    EXPECT_EQ(road.messages.chosen, std::nullopt);
    EXPECT_EQ(road.messages.messageText, "");
    // Read again after the delete: nothing is news a second time.
    EXPECT_EQ(road.view.notifications.size(), 1u);

    // Switched off, a new message is listed but not notified.
    road.dlg->OnCommand(ID_NOTIFY_MESSAGE);
    road.Simulator()->DeliverSms({"+4917088", std::nullopt, "Still"});
    ASSERT_TRUE(road.RunUntilRows(4));
    EXPECT_EQ(road.view.notifications.size(), 1u);
    EXPECT_NE(road.view.toolTip.find("\n2 unread messages"), std::string::npos)
        << road.view.toolTip;
}

// USSD codes: the answer, the network's refusal, a session that asks for a reply; codes other
// than digits, '*' and '#' never reach the module; the codes sent are remembered per SIM.
TEST(MessagesWindow, UssdCodesAnswersAndReplies) {
    CMessagesRoad road;
    ASSERT_TRUE(road.view.messagesWindow != nullptr);
    ASSERT_TRUE(road.RunUntilRows(3));  // the start has settled
    CMessagesWindow& window = *road.view.messagesWindow;
    EXPECT_TRUE(road.messages.codes.empty());
    EXPECT_TRUE(road.messages.sendEnabled);

    struct Case {
        const char* code;
        const char* answer;  // once the network has answered
        int sent;            // AT+CUSD commands it sends
    };
    const char* const kRefused = "Only digits, * and # can be sent (as *100#).";
    for (const Case& c : {
             Case{"*100#", "Guthaben: 5,00 \u20AC", 1},
             Case{"*101#", "No answer: the network or the module does not offer this service.", 1},
             Case{"*100#\",15\r\nAT+CFUN=4", kRefused, 0},
             Case{"*100#;+CFUN=4", kRefused, 0},
             Case{"", kRefused, 0},
         }) {
        const int before = road.UssdCommands();
        window.OnSend(c.code);
        EXPECT_TRUE(road.RunUntilAnswer(c.answer)) << c.code << ": " << road.messages.answer;
        EXPECT_EQ(road.UssdCommands() - before, c.sent) << c.code;
        EXPECT_TRUE(road.messages.sendEnabled) << c.code;
        EXPECT_FALSE(road.messages.replyShown) << c.code;
    }

    // The network asks; the reply ends the session.
    window.OnSend("*102#");
    EXPECT_FALSE(road.messages.sendEnabled);  // while the answer is awaited
    ASSERT_TRUE(road.RunUntilAnswer("1 Tarif\n2 Ende"));
    EXPECT_TRUE(road.messages.replyShown);
    window.OnReply("2");
    ASSERT_TRUE(road.RunUntilAnswer("Auf Wiedersehen"));
    EXPECT_FALSE(road.messages.replyShown);
    EXPECT_EQ(road.CommandCount("AT+CUSD=1,\"2\",15"), 1);
    // A question left open when the window closes is ended.
    window.OnSend("*102#");
    ASSERT_TRUE(road.RunUntilAnswer("1 Tarif\n2 Ende"));
    window.Detach();
    EXPECT_TRUE(road.RunUntil([&] { return road.CommandCount("AT+CUSD=2") == 1; }));
    window.Attach(road.messages);
    EXPECT_FALSE(road.messages.replyShown);

    // The codes sent, the latest first, for this SIM only.
    const std::vector<std::string> sent{"*102#", "*101#", "*100#"};
    EXPECT_EQ(road.messages.codes, sent);
    EXPECT_EQ(AppProfile().GetProfileString(kSectionUssdCodes, "89490200001234567890"),
              "*102# *101# *100#");
    road.dlg->OnModemEvent(MODEM_EVENT_ICCID, 0, std::string("89490200009999999999"));
    EXPECT_TRUE(road.messages.codes.empty());
    EXPECT_TRUE(road.messages.rows.empty());  // another SIM's messages come with its reading
    road.dlg->OnModemEvent(MODEM_EVENT_ICCID, 0, std::string("89490200001234567890"));
    EXPECT_EQ(road.messages.codes, sent);
}
