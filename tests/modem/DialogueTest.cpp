#include <gtest/gtest.h>

#include "stores/Settings.h"
#include "tests/support/DialogueHarness.h"

using namespace std::chrono_literals;

namespace {

const std::vector<std::string> kStartSequence = {
    "ATE0",      "AT+CGMI",   "AT+CGMM",  "AT+CGMR",  "AT+GSN",         "AT+CPIN?", "AT+CFUN?",
    "AT+CREG=2", "AT+COPS=0", "AT+COPS?", "AT+CREG?", "AT^SIND=rssi,1", "AT+CCID",  "AT^SCTM=1"};

std::vector<std::string> FirstCommands(const sim::CEls62Simulator& simulator, std::size_t count) {
    auto commands = simulator.Commands();
    commands.resize(std::min(commands.size(), count));
    return commands;
}

std::vector<std::string> TrialCommands(const std::string& apn, const std::string& user,
                                       const std::string& password) {
    return {"AT^SICS=0,conType,none",
            "AT^SICS=0,conType,GPRS0",
            "AT^SICS=0,apn,\"" + apn + "\"",
            "AT^SICS=0,user,\"" + user + "\"",
            "AT^SICS=0,passwd,\"" + password + "\"",
            "AT^SISX=\"Ping\",0,8.8.8.8,4,2000"};
}

// The events with a given prefix, in order.
std::vector<std::string> EventsOf(const CDialogueHarness& h, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& event : h.events) {
        if (event.rfind(prefix, 0) == 0) {
            found.push_back(event);
        }
    }
    return found;
}

// Settings that worked for the simulator's default SIM.
// Settings that worked for the simulator's SIM; without the password, as a start finds them
// when no keyring holds it.
void StoreWorkingSettings(CDialogueHarness& h, bool withPassword = true) {
    IProfile& profile = h.profile.Profile();
    profile.WriteProfileInt(kSectionApn, kValuePass, 1);
    profile.WriteProfileString(kSectionApn, kValueCcid, "89490200001234567890");
    profile.WriteProfileString(kSectionApn, kValueApn, "my.apn");
    profile.WriteProfileString(kSectionApn, kValueUser, "me");
    if (withPassword) {
        SaveStoredPassword("pw");
    }
}

}  // namespace

TEST(Dialogue, ANewSimTriesCandidatesUntilAPingIsAnswered) {
    // 262/01: the first row (internet.t-d1.de) gets no reply, the second does.
    CDialogueHarness h("ping-apns internet.t-mobile\nping-timeout 5\n");
    ASSERT_TRUE(h.StartModem());
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_PASSWORD tm"));
    EXPECT_EQ(FirstCommands(*h.simulator, 14), kStartSequence);

    auto trials = TrialCommands("internet.t-d1.de", "", "t-d1");
    const auto second = TrialCommands("internet.t-mobile", "t-mobile", "tm");
    trials.insert(trials.end(), second.begin(), second.end());
    std::vector<std::string> sent;
    for (const std::string& command : h.simulator->Commands()) {
        if (command.rfind("AT^SICS", 0) == 0 || command.rfind("AT^SISX", 0) == 0) {
            sent.push_back(command);
        }
    }
    EXPECT_EQ(sent, trials);

    const std::vector<std::string> apnEvents = {"MODEM_EVENT_APN internet.t-mobile",
                                                "MODEM_EVENT_USER_NAME t-mobile",
                                                "MODEM_EVENT_PASSWORD tm"};
    const auto at = std::find(h.events.begin(), h.events.end(), apnEvents[0]);
    ASSERT_NE(at, h.events.end());
    EXPECT_EQ(std::vector<std::string>(at, at + 3), apnEvents);
    ASSERT_TRUE(h.RunUntilCommand("AT+CGDCONT=1,\"IPV4V6\",\"internet.t-mobile\""));

    IProfile& profile = h.profile.Profile();
    EXPECT_EQ(profile.GetProfileInt(kSectionApn, kValuePass), 1u);
    EXPECT_EQ(profile.GetProfileString(kSectionApn, kValueCcid), "89490200001234567890");
    EXPECT_EQ(profile.GetProfileString(kSectionApn, kValueApn), "internet.t-mobile");
    EXPECT_EQ(profile.GetProfileString(kSectionApn, kValueUser), "t-mobile");
    EXPECT_EQ(LoadStoredPassword(), "tm");
    // The operator was asked for in numeric form once per candidate.
    EXPECT_EQ(h.CommandsStartingWith("AT+COPS=0,2").size(), 2u);
}

TEST(Dialogue, TheSameSimWithWorkingSettingsSkipsTheSearch) {
    CDialogueHarness h("");
    StoreWorkingSettings(h);
    ASSERT_TRUE(h.StartModem());
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_PASSWORD pw"));
    ASSERT_TRUE(h.RunUntilCommand("AT+COPS=0", 2));
    h.RunFor(300ms);
    // After the ICCID: leave the network, set the stored APN for context 1, register again.
    const auto commands = h.simulator->Commands();
    const std::vector<std::string> reuse = {"ATE0", "AT+COPS=2",
                                            "AT+CGDCONT=1,\"IPV4V6\",\"my.apn\"", "AT+COPS=0"};
    std::vector<std::string> after;
    for (auto it = std::find(commands.begin(), commands.end(), "AT+CCID"); it != commands.end();
         ++it) {
        if (std::find(reuse.begin(), reuse.end(), *it) != reuse.end()) {
            after.push_back(*it);
        }
    }
    EXPECT_EQ(after, reuse);
    EXPECT_TRUE(h.CommandsStartingWith("AT^SICS").empty());
    EXPECT_TRUE(h.CommandsStartingWith("AT^SISX").empty());
    EXPECT_TRUE(h.CommandsStartingWith("AT+COPS=0,2").empty());
    EXPECT_EQ(EventsOf(h, "MODEM_EVENT_APN"), std::vector<std::string>{"MODEM_EVENT_APN my.apn"});
    EXPECT_TRUE(h.HasEvent("MODEM_EVENT_USER_NAME me"));
}

TEST(Dialogue, AnIccidStoredWithTheBlankOfOlderVersionsStillMatches) {
    CDialogueHarness h("");
    StoreWorkingSettings(h);
    h.profile.Profile().WriteProfileString(kSectionApn, kValueCcid, " 89490200001234567890");
    ASSERT_TRUE(h.StartModem());
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_PASSWORD pw"));
    EXPECT_TRUE(h.CommandsStartingWith("AT^SICS").empty());
}

TEST(Dialogue, StoredSettingsThatCannotBeSentSafelyAreSearchedAnew) {
    for (const std::string& apn : {std::string("web\"\r\nAT+CFUN=4"), std::string(102, 'a')}) {
        CDialogueHarness h("");
        StoreWorkingSettings(h);
        h.profile.Profile().WriteProfileString(kSectionApn, kValueApn, apn);
        ASSERT_TRUE(h.StartModem());
        ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_PASSWORD t-d1"));
        EXPECT_EQ(EventsOf(h, "MODEM_EVENT_APN"),
                  std::vector<std::string>{"MODEM_EVENT_APN internet.t-d1.de"});
        EXPECT_TRUE(h.CommandsStartingWith("AT+CFUN=").empty());
    }
}

// A start that does not know the password of the settings that worked (no keyring answered in the
// run that found them): they are searched anew rather than dialled with an empty password, which
// the network would refuse at every retry.
TEST(Dialogue, StoredSettingsWhosePasswordIsNotKnownAreSearchedAnew) {
    CDialogueHarness h("");
    StoreWorkingSettings(h, /*withPassword=*/false);
    ASSERT_TRUE(h.StartModem());
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_PASSWORD t-d1"));
    EXPECT_EQ(EventsOf(h, "MODEM_EVENT_APN"),
              std::vector<std::string>{"MODEM_EVENT_APN internet.t-d1.de"});
    EXPECT_EQ(h.CommandsStartingWith("AT+COPS=0,2").size(), 1u);
}

TEST(Dialogue, AnotherSimResetsTheStoredSettingsAndSearches) {
    CDialogueHarness h("iccid 8901234\n");
    StoreWorkingSettings(h);
    IProfile& profile = h.profile.Profile();
    ASSERT_TRUE(h.StartModem());
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_APN internet.t-d1.de"));
    EXPECT_EQ(profile.GetProfileString(kSectionApn, kValueCcid), "8901234");
    EXPECT_EQ(profile.GetProfileInt(kSectionApn, kValuePass), 1u);  // the first candidate passed
}

TEST(Dialogue, ASimThatWantsItsPinStopsTheSequenceUntilANewStartSendsIt) {
    CDialogueHarness h("sim pin 4711\n");
    ASSERT_TRUE(h.StartModem());
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_PIN_REQUIRED"));
    h.RunFor(300ms);
    // Only the PIN counter is asked for after the SIM's question.
    EXPECT_EQ(h.simulator->Commands(),
              (std::vector<std::string>{"ATE0", "AT+CGMI", "AT+CGMM", "AT+CGMR", "AT+GSN",
                                        "AT+CPIN?", "AT^SPIC"}));

    ASSERT_TRUE(h.StartModem("4711"));  // a new modem object, as the window makes one
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_PASSWORD t-d1"));
    auto commands = h.simulator->Commands();
    commands.erase(commands.begin(), commands.begin() + 7);
    std::vector<std::string> expected = kStartSequence;
    expected.insert(expected.begin() + 1, "AT+CPIN=\"4711\"");
    commands.resize(expected.size());
    EXPECT_EQ(commands, expected);
}

TEST(Dialogue, NoSimRadioOffAndExtendedErrorsStopTheSequence) {
    struct Case {
        const char* scenario;
        const char* event;
        const char* lastCommand;
    };
    const Case cases[] = {
        {"sim absent\n", "MODEM_EVENT_NO_SIM", "AT+CPIN?"},
        {"reply AT+CPIN? => \\r\\n+CME ERROR: 10\\r\\n\n", "MODEM_EVENT_NO_SIM", "AT+CPIN?"},
        {"radio off\n", "MODEM_EVENT_RADIO_OFF", "AT+CFUN?"},
    };
    for (const Case& c : cases) {
        CDialogueHarness h(c.scenario);
        ASSERT_TRUE(h.StartModem());
        ASSERT_TRUE(h.RunUntilEvent(c.event)) << c.scenario;
        h.RunFor(300ms);
        EXPECT_EQ(h.simulator->Commands().back(), c.lastCommand) << c.scenario;
    }
}

TEST(Dialogue, AnExtendedErrorFinishesTheCommandLikeError) {
    CDialogueHarness h(
        "reply AT+CGMM => \\r\\n+CME ERROR: 4\\r\\n\n"
        "reply AT+CGMR => \\r\\n+CMS ERROR: 500\\r\\n\n");
    ASSERT_TRUE(h.StartModem());
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_IMEI 351234567890123"));
    EXPECT_FALSE(h.HasEvent("MODEM_EVENT_MODEL +CME ERROR"));
}

TEST(Dialogue, ANetworkWithoutCandidatesReportsApnNotFound) {
    CDialogueHarness h("network 901 01 \"Nowhere\"\n");
    ASSERT_TRUE(h.StartModem());
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_APN_NOT_FOUND"));
    h.RunFor(200ms);
    EXPECT_TRUE(h.CommandsStartingWith("AT^SICS").empty());
}

// The module reports a three-digit MNC in its numeric operator: the SIM gets its own network's
// candidates, in order, also where the database writes the network with two digits (Telcel).
TEST(Dialogue, ANetworkWithAThreeDigitMncGetsItsOwnCandidates) {
    struct Case {
        const char* scenario;
        std::vector<std::string> tried;  // the APNs set for a ping, in order
        const char* user;
    };
    const Case cases[] = {
        {"network 310 260 \"T-Mobile\"\nping-apns pwg\nping-timeout 1\n",
         {"fast.t-mobile.com", "epc.tmobile.com", "wap.voicestream.com",
          "internet2.voicestream.com", "internet3.voicestream.com", "mobilenet", "wholesale",
          "pwg"},
         ""},
        {"network 334 020 \"TELCEL\"\nping-apns internet.itelcel.com\n",
         {"internet.itelcel.com"},
         "webgprs"},
    };
    for (const Case& c : cases) {
        CDialogueHarness h(c.scenario);
        ASSERT_TRUE(h.StartModem());
        ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_APN " + c.tried.back(), 30s)) << c.scenario;
        std::vector<std::string> tried;
        for (const std::string& command : h.CommandsStartingWith("AT^SICS=0,apn,")) {
            tried.push_back(command.substr(15, command.size() - 16));
        }
        EXPECT_EQ(tried, c.tried) << c.scenario;
        ASSERT_TRUE(h.RunUntilEvent(std::string("MODEM_EVENT_USER_NAME ") + c.user));
        EXPECT_FALSE(h.HasEvent("MODEM_EVENT_APN_NOT_FOUND"));
    }
}

TEST(Dialogue, EveryCandidateFailingEndsWithApnNotFound) {
    // Refused pings (ERROR) and pings without replies both fail their candidate.
    for (const char* scenario : {"ping refuse\n", "ping-apns none\nping-timeout 1\n"}) {
        CDialogueHarness h(scenario);
        ASSERT_TRUE(h.StartModem());
        ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_APN_NOT_FOUND", 20s)) << scenario;
        EXPECT_EQ(h.CommandsStartingWith("AT^SISX").size(), 5u) << scenario;  // five 262/01 rows
        EXPECT_EQ(h.profile.Profile().GetProfileInt(kSectionApn, kValuePass), 0u);
        EXPECT_EQ(h.profile.Profile().GetProfileString(kSectionApn, kValueApn), "iot.telekom.net");
    }
}

TEST(Dialogue, APingThatIsNeverAnsweredFailsAfterTheTrialLimit) {
    CDialogueHarness h(
        "reply AT^SISX=\"Ping\",0,8.8.8.8,4,2000 => \\r\\n\n"
        "ping-apns internet.t-mobile\n");
    h.pingTrialLimit = 1500ms;
    ASSERT_TRUE(h.StartModem());
    ASSERT_TRUE(h.RunUntilCommand("AT^SICS=0,apn,\"internet.t-d1.de\""));
    // No statistics, no final result: after the limit the next candidate is tried.
    ASSERT_TRUE(h.RunUntil(
        [&] { return !h.CommandsStartingWith("AT^SICS=0,apn,\"internet.t-mobile\"").empty(); },
        10s));
}

TEST(Dialogue, CompactPingStatisticsAreReadToo) {
    CDialogueHarness h("ping-format compact\n");
    ASSERT_TRUE(h.StartModem());
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_APN internet.t-d1.de"));
}

TEST(Dialogue, SignalPathsOfEachTechnology) {
    struct Case {
        const char* scenario;
        const char* type;
        const char* level;
        bool levelFirst;     // no service: level 0 comes before network type 0
        const char* report;  // what the module reports once the type is known and its indicator on
    };
    const Case cases[] = {
        // In 2G the level comes from the module's indicator reports.
        {"tech 2G\nsignal -85\n", "MODEM_EVENT_NETWORK_TYPE 1", "MODEM_EVENT_SIGNAL_LEVEL 1", false,
         "\r\n+CIEV: rssi,1\r\n"},
        {"tech 3G\nsignal -95\n", "MODEM_EVENT_NETWORK_TYPE 2", "MODEM_EVENT_SIGNAL_LEVEL 2", false,
         nullptr},
        {"tech 4G\nsignal -85\n", "MODEM_EVENT_NETWORK_TYPE 3", "MODEM_EVENT_SIGNAL_LEVEL 4", false,
         nullptr},
        {"tech searching\n", "MODEM_EVENT_NETWORK_TYPE 0", "MODEM_EVENT_SIGNAL_LEVEL 0", true,
         nullptr},
        {"tech limited\n", "MODEM_EVENT_NETWORK_TYPE 0", "MODEM_EVENT_SIGNAL_LEVEL 0", true,
         nullptr},
    };
    for (const Case& c : cases) {
        CDialogueHarness h(c.scenario);
        ASSERT_TRUE(h.StartModem());
        if (c.report != nullptr) {
            // However long the start takes (Wine, a loaded machine), the report comes after it.
            ASSERT_TRUE(h.RunUntil([&] {
                return !EventsOf(h, "MODEM_EVENT_NETWORK_TYPE").empty() &&
                       !h.CommandsStartingWith("AT^SIND=rssi,1").empty();
            })) << c.scenario;
            h.simulator->Send(c.report);
        }
        ASSERT_TRUE(h.RunUntil([&] {
            return !EventsOf(h, "MODEM_EVENT_NETWORK_TYPE").empty() &&
                   !EventsOf(h, "MODEM_EVENT_SIGNAL_LEVEL").empty();
        })) << c.scenario;
        EXPECT_EQ(EventsOf(h, "MODEM_EVENT_NETWORK_TYPE")[0], c.type) << c.scenario;
        EXPECT_EQ(EventsOf(h, "MODEM_EVENT_SIGNAL_LEVEL")[0], c.level) << c.scenario;
        const auto first = std::find_if(h.events.begin(), h.events.end(), [](const std::string& e) {
            return e.rfind("MODEM_EVENT_NETWORK_TYPE", 0) == 0 ||
                   e.rfind("MODEM_EVENT_SIGNAL_LEVEL", 0) == 0;
        });
        EXPECT_EQ(*first, c.levelFirst ? c.level : c.type) << c.scenario;
    }
}

TEST(Dialogue, ReportsWhileTheIdentityIsAskedForAreNotTakenForItsAnswers) {
    CDialogueHarness h(
        "reply AT+CGMI => \\r\\n+CIEV: rssi,3\\r\\nCinterion\\r\\n\\r\\nOK\\r\\n\n"
        "reply AT+CGMM => \\r\\n+CIEV: rssi,3\\r\\nELS62-E\\r\\n\\r\\nOK\\r\\n\n"
        "reply AT+CGMR => \\r\\n+CGEV: NW DETACH\\r\\nREVISION 01.000\\r\\n\\r\\nOK\\r\\n\n"
        "reply AT+GSN => \\r\\n^SYSINFO: 1\\r\\n351234567890123\\r\\n\\r\\nOK\\r\\n\n");
    ASSERT_TRUE(h.StartModem());
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_IMEI 351234567890123"));
    EXPECT_EQ(EventsOf(h, "MODEM_EVENT_MODEL"),
              std::vector<std::string>{"MODEM_EVENT_MODEL ELS62-E"});
    EXPECT_EQ(EventsOf(h, "MODEM_EVENT_FIRMWARE"),
              std::vector<std::string>{"MODEM_EVENT_FIRMWARE REVISION 01.000"});
    EXPECT_EQ(EventsOf(h, "MODEM_EVENT_IMEI"),
              std::vector<std::string>{"MODEM_EVENT_IMEI 351234567890123"});
    // The manufacturer's answer is read before any report: the first line counts, whatever it
    // is (the window shows the maker's name whatever the module says).
    EXPECT_EQ(EventsOf(h, "MODEM_EVENT_MANUFACTURER"),
              std::vector<std::string>{"MODEM_EVENT_MANUFACTURER +CIEV"});
    // While AT+CGMM is asked for, the report is a signal report: the cell monitor is asked.
    EXPECT_TRUE(h.RunUntilCommand("AT^SMONI"));
}

TEST(Dialogue, GarbageAndLineNoiseDoNotDerailIt) {
    CDialogueHarness h(
        "split 3 0\n"
        "at 0.05 send \\r\\n\\x01\\x02garbage,,,:\\r\\n+COPS: x\\r\\n+CSQ:\\r\\n"
        "^SMONI: 4G,,,\\r\\nA\\0OK\\r\\n" +
        std::string(300, 'z') + "\\r\\n\n");
    ASSERT_TRUE(h.StartModem());
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_PASSWORD t-d1", 20s));
    EXPECT_TRUE(h.HasEvent("MODEM_EVENT_IMEI 351234567890123"));
}

TEST(Dialogue, PollingAsksForTheSignalEveryFifthTick) {
    CDialogueHarness h("");
    ASSERT_TRUE(h.StartModem());
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_PASSWORD t-d1"));
    EXPECT_TRUE(h.CommandsStartingWith("AT+CSQ").empty());
    h.modem->SetSignalPolling(true);
    ASSERT_TRUE(h.RunUntilCommand("AT+CSQ"));
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_SIGNAL_LEVEL 5"));
    h.modem->SetSignalPolling(false);
}

TEST(Dialogue, AnswersWithShortPausesInsideTheirLinesAreReadWhole) {
    // Every answer comes in three pieces with 5 ms between them.
    CDialogueHarness h("split 3 5\n");
    ASSERT_TRUE(h.StartModem());
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_PASSWORD t-d1", 20s));
    EXPECT_TRUE(h.HasEvent("MODEM_EVENT_MANUFACTURER Cinterion"));
    EXPECT_TRUE(h.HasEvent("MODEM_EVENT_IMEI 351234567890123"));
    EXPECT_EQ(h.profile.Profile().GetProfileString(kSectionApn, kValueCcid),
              "89490200001234567890");
}

TEST(Dialogue, AnswersCutAnywhereByPausesOrTheReadSizeAreReadWhole) {
    struct Case {
        std::string scenario;
        std::string event;
    };
    const Case cases[] = {
        // Every answer in two pieces with a pause longer than any read waits for.
        {"split 2 60\n", "MODEM_EVENT_MODEL ELS62-E"},
        // "OK" falls across the 1024-byte edge of a read.
        {"reply AT+CGMM => \\r\\n" + std::string(1017, 'A') + "\\r\\n\\r\\nOK\\r\\n\n",
         "MODEM_EVENT_MODEL " + std::string(1017, 'A')},
    };
    for (const Case& c : cases) {
        CDialogueHarness h(c.scenario);
        ASSERT_TRUE(h.StartModem());
        ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_PASSWORD t-d1", 30s)) << c.scenario;
        EXPECT_TRUE(h.HasEvent(c.event)) << c.scenario;
        EXPECT_TRUE(h.HasEvent("MODEM_EVENT_IMEI 351234567890123")) << c.scenario;
    }
}

TEST(Dialogue, ACommandThatIsNeverAnsweredIsGivenUpOnAndTheDialogueGoesOn) {
    CDialogueHarness h("reply AT+CGMM => \\r\\nELS62-E\\r\\n\n");  // no final result
    h.commandLimit = 1500ms;
    ASSERT_TRUE(h.StartModem());
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_PASSWORD t-d1", 20s));
    EXPECT_TRUE(h.HasEvent("MODEM_EVENT_FIRMWARE REVISION 01.000"));
}

TEST(Dialogue, ABurstOfRegistrationReportsDoesNotBuryTheDialogue) {
    std::string burst;
    for (int i = 0; i < 200; ++i) {
        burst += "\\r\\n+CREG: 1";
    }
    CDialogueHarness h("at 0.01 send " + burst + "\\r\\n\n");
    ASSERT_TRUE(h.StartModem());
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_PASSWORD t-d1", 20s));
    // Each follow-up query waits at most once in the queue, however many reports ask for it.
    EXPECT_LT(h.CommandsStartingWith("AT^SMONI").size(), 10u);
}
