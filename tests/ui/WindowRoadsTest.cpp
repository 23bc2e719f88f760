#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "dialup/DialUp.h"
#include "modem/DialUpState.h"
#include "stores/AppProfile.h"
#include "stores/Settings.h"
#include "stores/TrafficHistory.h"
#include "tests/support/FakeRas.h"
#include "tests/support/Files.h"
#include "tests/support/GatedVault.h"
#include "tests/support/ListedDevices.h"
#ifndef _WIN32
#include "tests/support/SilentKeyring.h"
#endif
#include "tests/support/WindowOnSimulator.h"
#include "ui/ControlIds.h"
#include "ui/ModemDriver.h"
#include "ui/MyUmbrixDlg.h"
#include "ui/platform/PlatformServices.h"

using namespace std::chrono_literals;

namespace {

// Each road with a profile of its own, so that roads in parallel never share settings.
std::string UniqueProfile() {
    static int counter = 0;
    return TestScopedName("qp715-road") + "-" + std::to_string(counter++);
}

class CWindowRoad : public CWindowOnSimulator {
  public:
    explicit CWindowRoad(const std::string& scenario)
        : CWindowOnSimulator(scenario, UniqueProfile()) {
        EXPECT_EQ(setUp, CPlatformServices::SetUpResult::Ok) << setUpError;
    }
};

// The simulator's modem as the window shows it: operator, network type and signal.
bool ShowsTheModem(CWindowRoad& road) {
    return road.view.GetText(IDC_OPERATOR) == "Telekom.de" &&
           road.view.GetText(IDC_NETWORK_TYPE) == "LTE" && road.view.GetText(IDC_SIGNAL) == "Good";
}

}  // namespace

// A box shown during the start runs the window's messages, as a modal dialog does: a modem that
// arrives while "No Modem Found!!" is shown is opened inside it, and the window still ends with
// that one modem object started once and then closed.
TEST(WindowRoads, AModemArrivingInsideTheStartsBoxIsOpenedOnceAndClosedWithTheWindow) {
    CWindowRoad road("");
    ASSERT_TRUE(road.UnplugBeforeStart());
    road.view.whileBoxShown = [&] {
        road.Simulator()->Replug();
        // The box stays open until the arriving modem has begun its dialogue.
        EXPECT_TRUE(road.RunUntil([&] { return road.CommandCount("ATE0") == 1; }));
    };
    road.dlg->OnInitDialog();
    EXPECT_EQ(road.view.boxes, std::vector<std::string>{"Error: No Modem Found!!"});
    ASSERT_TRUE(road.RunUntil([&] { return road.view.ended; }));
    EXPECT_FALSE(road.dlg->m_pModem);
    EXPECT_EQ(road.CommandCount("ATE0"), 1);  // one start only
}

// Until the modem has reported, its network, signal word and percentage say that nothing is
// known, as when no modem is found: never the template's samples, which read as a report.
TEST(WindowRoads, TheModemsFieldsShowNothingKnownBeforeItHasReported) {
    const std::map<int, std::string> nothingKnown = {
        {IDC_NETWORK_TYPE, "NA"}, {IDC_SIGNAL, "No Signal"}, {IDC_SIGNAL_PERCENT, "N/A"}};
    const auto shown = [&](CFakeView& view) {
        std::map<int, std::string> fields;
        for (const auto& [id, text] : nothingKnown) {
            fields[id] = view.GetText(id);
        }
        return fields;
    };
    CWindowRoad road("");
    road.dlg->OnInitDialog();
    EXPECT_EQ(shown(road.view), nothingKnown);
    ASSERT_TRUE(road.RunUntil([&] { return ShowsTheModem(road); }));
    road.dlg->OnClose();

    CFakeView view;
    CMessageLoop loop;
    CListedDevices none;
    CMyUmbrixDlg window(view, view, loop, none, view, view);
    window.OnInitDialog();
    EXPECT_EQ(view.boxes, std::vector<std::string>{"Error: No Modem Found!!"});
    EXPECT_EQ(shown(view), nothingKnown);
}

// Without a notification area the window is a normal one, shown before the start goes on, and
// says once, without holding anything up, that it stays in view, once a notification area has
// had its time to come; the next start says nothing.
TEST(WindowRoads, WithoutANotificationAreaTheWindowShowsAtOnceAndSaysSoOnce) {
    const std::string profile = UniqueProfile();
    for (const bool again : {false, true}) {
        CWindowOnSimulator road("", profile);
        road.view.trayAvailable = false;
        road.view.visible = false;
        road.dlg->OnInitDialog();
        EXPECT_TRUE(road.view.normalWindow);
        EXPECT_TRUE(road.view.visible);
        EXPECT_TRUE(road.view.notices.empty());  // not before the window is in view
        ASSERT_TRUE(road.RunUntilApn());
        EXPECT_TRUE(road.view.boxes.empty());
        EXPECT_TRUE(road.view.notices.empty());  // a notification area may still come
        if (again) {
            EXPECT_FALSE(road.view.TimerRuns(TIMER_TRAY_WAIT));
        } else {
            ASSERT_TRUE(road.Fire(TIMER_TRAY_WAIT));
            ASSERT_EQ(road.view.notices.size(), 1u);
            EXPECT_NE(road.view.notices[0].find("no notification area"), std::string::npos);
        }
        road.dlg->OnClose();
    }
}

TEST(WindowRoads, ConnectShowsTheProgressAndStatisticsAndDisconnectLeavesOneRecord) {
    CWindowRoad road("rates 2097152 1048576\n");
    road.dlg->OnInitDialog();
    ASSERT_TRUE(road.RunUntilApn());
    EXPECT_EQ(road.view.GetText(IDC_OPERATOR), "Telekom.de");
    EXPECT_EQ(road.view.GetText(IDC_MODEL), "QP-715");
    road.view.statuses.clear();
    road.dlg->OnBnClickedConnect();
    ASSERT_TRUE(road.RunUntilState(CONNSTATE_CONNECTED));
    const std::vector<std::string> progress = {
        "Connecting",       "Opening port",   "Port opened",   "Connecting", "Device connected",
        "Link established", "Authenticating", "Authenticated", "Connected"};
    EXPECT_EQ(road.view.statuses, progress);
    EXPECT_EQ(road.view.GetText(IDC_CONNECT), "Disconnect");
    // The statistics tick: about 2 MB received per second.
    ASSERT_TRUE(road.RunUntil([&] { return road.view.GetText(IDC_DURATION) >= "00:00:02"; }));
    EXPECT_NE(road.view.GetText(IDC_RECEIVED), "0 KB");
    EXPECT_NE(road.view.GetText(IDC_RECV_SPEED).find(" KB/s"), std::string::npos);

    road.dlg->OnBnClickedConnect();
    EXPECT_EQ(road.view.GetText(IDC_STATUS), "Disconnecting");
    ASSERT_TRUE(road.RunUntilState(CONNSTATE_IDLE));
    EXPECT_EQ(road.view.GetText(IDC_STATUS), "Disconnected");
    EXPECT_EQ(road.view.GetText(IDC_CONNECT), "Connect");
    ASSERT_EQ(road.Records(), 1u);
    EXPECT_GE(GetTrafficHistory().Records()[0].dwReceived, 2097152u);
    // Closing the window does not count that connection again.
    road.dlg->OnClose();
    EXPECT_TRUE(road.view.ended);
    EXPECT_EQ(road.Records(), 1u);
}

TEST(WindowRoads, ADroppedConnectionIsDialledAgainByTheReconnectStep) {
    CWindowRoad road("");
    road.dlg->OnInitDialog();
    ASSERT_TRUE(road.RunUntilApn());
    road.dlg->OnBnClickedConnect();
    ASSERT_TRUE(road.RunUntilState(CONNSTATE_CONNECTED));
    road.Simulator()->DropDataCall();
    ASSERT_TRUE(road.RunUntilState(CONNSTATE_WAITING));
    EXPECT_EQ(road.view.GetText(IDC_STATUS), "Waiting");
    EXPECT_EQ(road.Records(), 1u);
    EXPECT_FALSE(road.dlg->m_pModem);  // closed, to be started afresh
    ASSERT_TRUE(road.Fire(TIMER_RECONNECT));
    ASSERT_TRUE(road.RunUntilApn());
    ASSERT_TRUE(road.Fire(TIMER_RECONNECT));
    EXPECT_EQ(road.dlg->m_nConnectState, CONNSTATE_WAIT_SIGNAL);
    // The polled signal dials.
    ASSERT_TRUE(road.RunUntilState(CONNSTATE_CONNECTED));
    EXPECT_EQ(road.Records(), 1u);
}

TEST(WindowRoads, UnplugWhileConnectedWaitsAndTheReplugConnectsAgain) {
    CWindowRoad road("");
    road.dlg->OnInitDialog();
    ASSERT_TRUE(road.RunUntilApn());
    road.dlg->OnBnClickedConnect();
    ASSERT_TRUE(road.RunUntilState(CONNSTATE_CONNECTED));
    road.Simulator()->Unplug(true);
    ASSERT_TRUE(road.RunUntil([&] { return !road.dlg->m_pModem; }));
    EXPECT_EQ(road.dlg->m_nConnectState, CONNSTATE_WAITING);
    EXPECT_EQ(road.view.GetText(IDC_STATUS), "Waiting");
    EXPECT_EQ(road.Records(), 1u);
    road.Simulator()->Replug();
    // The arrival opens the modem at once.
    ASSERT_TRUE(road.RunUntil([&] { return road.dlg->m_pModem != nullptr; }));
    ASSERT_TRUE(road.RunUntilApn());
    ASSERT_TRUE(road.Fire(TIMER_RECONNECT));
    ASSERT_TRUE(road.RunUntilState(CONNSTATE_CONNECTED));
    EXPECT_EQ(road.Records(), 1u);  // the end of the first connection, once
}

// With Windows' own driver the modem has two plain ports and no dial-up device: the window
// shows the modem and says once that its driver is missing; Connect says it again instead of
// dialling, and Auto Start dials nothing. Without any driver the modem has no port at all: the
// window says the same instead of "No Modem Found!!", and ends.
TEST(WindowRoads, AModemWithoutItsDriverIsShownAndTheWindowSaysThatTheDriverIsMissing) {
    const std::string missing = kModemDriverMissing;
    {
        CWindowRoad road("driver generic\n");
        AppProfile().WriteProfileString(kSectionConfig, kValueAutoConnect, kAutoConnectOn);
        road.dlg->OnInitDialog();
        ASSERT_TRUE(road.RunUntilApn());
        EXPECT_TRUE(ShowsTheModem(road));
        EXPECT_EQ(road.view.GetText(IDC_PORT), road.Simulator()->AtPortPath());
        EXPECT_TRUE(road.view.boxes.empty());
        EXPECT_EQ(road.view.notices, std::vector<std::string>{"QP-715: " + missing});
        road.dlg->CloseModem();  // as the reconnect step restarts it
        road.dlg->OpenModem();
        ASSERT_TRUE(road.RunUntilApn());
        EXPECT_EQ(road.view.notices.size(), 1u);
        road.dlg->OnBnClickedConnect();
        EXPECT_EQ(road.view.boxes, std::vector<std::string>{"Error: " + missing});
        EXPECT_EQ(road.dlg->m_nConnectState, CONNSTATE_IDLE);
        EXPECT_EQ(road.view.GetText(IDC_STATUS), "Disconnected");
        // Its AT port's removal is the modem's.
        road.Simulator()->Unplug(true);
        ASSERT_TRUE(road.RunUntil([&] { return road.view.ended; }));
    }
    CWindowRoad road("driver none\n");
    road.dlg->OnInitDialog();
    EXPECT_EQ(road.view.boxes, std::vector<std::string>{"Error: " + missing});
    EXPECT_TRUE(road.view.notices.empty());
    ASSERT_TRUE(road.RunUntil([&] { return road.view.ended; }));
}

TEST(WindowRoads, UnplugWhileIdleEndsTheProgram) {
    CWindowRoad road("");
    road.dlg->OnInitDialog();
    ASSERT_TRUE(road.RunUntilApn());
    road.Simulator()->Unplug(true);
    ASSERT_TRUE(road.RunUntil([&] { return road.view.ended; }));
    EXPECT_FALSE(road.dlg->m_pModem);
}

TEST(WindowRoads, AWrongPinIsNeverSentAgainByItself) {
    CWindowRoad road("sim pin 1234\n");
    road.view.pinAnswers = {std::string("0000")};  // then Cancel
    road.dlg->OnInitDialog();
    ASSERT_TRUE(road.RunUntil([&] { return road.view.pinAsked.size() == 2; }));
    EXPECT_EQ(road.view.pinAsked, (std::vector<std::optional<int>>{3, 2}));  // attempts left
    EXPECT_EQ(road.view.pinRefused, (std::vector<bool>{false, true}));       // the second says why
    EXPECT_TRUE(road.dlg->m_strPin.empty());
    // Whatever restarts the modem now starts it without a PIN.
    road.dlg->CloseModem();
    road.dlg->OpenModem();
    road.view.pinAnswers = {std::string("1234")};
    ASSERT_TRUE(road.RunUntilApn());
    EXPECT_EQ(road.CommandCount("AT+CPIN=\"0000\""), 1);
    EXPECT_EQ(road.CommandCount("AT+CPIN=\"1234\""), 1);
    EXPECT_EQ(road.view.pinAsked.size(), 3u);
}

TEST(WindowRoads, ABlockedSimIsUnblockedWithItsPukAndANewPin) {
    CWindowRoad road("sim pin 1234\npin-attempts 0\npuk 87654321\n");
    road.view.pukAnswers = {PukEntry{"87654321", "4321"}};
    road.dlg->OnInitDialog();
    ASSERT_TRUE(road.RunUntilApn());
    EXPECT_EQ(road.view.pukAsked, (std::vector<std::optional<int>>{10}));
    ASSERT_FALSE(road.view.boxes.empty());
    EXPECT_NE(road.view.boxes[0].find("PUK"), std::string::npos);
    EXPECT_EQ(road.CommandCount("AT+CPIN=\"87654321\",\"4321\""), 1);
    EXPECT_EQ(road.dlg->m_strPin, "4321");  // what the SIM asks for from now on
}

TEST(WindowRoads, AutoStartDialsOnceTheApnIsKnown) {
    CWindowRoad road("");
    AppProfile().WriteProfileString(kSectionConfig, kValueAutoConnect, kAutoConnectOn);
    road.dlg->OnInitDialog();
    EXPECT_TRUE(road.view.checked[IDC_AUTO_START]);
    ASSERT_TRUE(road.RunUntilState(CONNSTATE_CONNECTED));
    EXPECT_FALSE(road.dlg->m_bAutoConnectPending);
}

TEST(WindowRoads, TheReconnectStepLeavesARunningApnSearchAloneButRestartsASilentModem) {
    {
        // The first candidate fails slowly (four echoes of a second each), the second passes.
        CWindowRoad road("ping-apns internet.t-mobile\nping-timeout 1000\n");
        road.dlg->OnInitDialog();
        road.view.SetTimer(TIMER_RECONNECT, kReconnectPeriodMs);
        ASSERT_TRUE(road.RunUntil(
            [&] { return road.CommandCount("AT^SISX=\"Ping\",0,8.8.8.8,4,2000") == 1; }));
        const CEHSxModem* searching = road.dlg->m_pModem.get();
        road.dlg->OnTimer(TIMER_RECONNECT);
        EXPECT_EQ(road.dlg->m_pModem.get(), searching);
        ASSERT_TRUE(road.RunUntilApn());
        EXPECT_EQ(road.view.GetText(IDC_APN), "internet.t-mobile");
    }
    // A modem that says nothing for a whole period is started afresh. One window at a time:
    // each sets up the process's services, and the first one's modem threads use them.
    CWindowRoad silent("reply ATE0 => \\r\\n");
    silent.dlg->OnInitDialog();
    ASSERT_TRUE(silent.RunUntil([&] { return silent.CommandCount("ATE0") == 1; }));
    silent.dlg->OnTimer(TIMER_RECONNECT);
    EXPECT_TRUE(silent.RunUntil([&] { return silent.CommandCount("ATE0") == 2; }));
}

TEST(WindowRoads, ASecondWindowOnTheSameModemSaysThePortIsInUseAndEnds) {
    CWindowRoad road("");
    road.dlg->OnInitDialog();
    ASSERT_TRUE(road.RunUntilApn());

    CMessageLoop loop;
    CFakeView view;
    CMyUmbrixDlg second(view, view, loop, road.m_services.Devices(), view, view);
    second.OnInitDialog();
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_NE(view.boxes[0].find("is in use by another program"), std::string::npos);
    loop.DispatchPending([&](const WindowMessage& m) { second.OnMessage(m); });
    EXPECT_TRUE(view.ended);
    // The first window's dialogue is untouched.
    EXPECT_EQ(road.view.GetText(IDC_OPERATOR), "Telekom.de");
}

// Settings that worked for this SIM wait for their password, which a keyring may give only
// after a while (its prompt answered late): the window shows the modem meanwhile, and the
// automatic dial takes the password once it has come.
TEST(WindowRoads, TheModemIsShownBeforeTheKeyringAnswersAndTheDialTakesThePasswordLater) {
    CGatedVault keyring;
    keyring.Hold("secret");
    CFakeRas ras;
    CWindowRoad road("");
    InstallAppProfile(&AppProfile(), &keyring);
    IProfile& profile = AppProfile();
    profile.WriteProfileInt(kSectionApn, kValuePass, 1);
    profile.WriteProfileString(kSectionApn, kValueCcid, "89490200001234567890");
    profile.WriteProfileString(kSectionApn, kValueApn, "my.apn");
    profile.WriteProfileString(kSectionApn, kValueUser, "me");
    profile.WriteProfileString(kSectionConfig, kValueAutoConnect, kAutoConnectOn);
    InstallRasApi(nullptr);  // the dials are seen here
    InstallRasApi(&ras);
    road.dlg->OnInitDialog();
    ASSERT_TRUE(road.RunUntil([&] { return ShowsTheModem(road); }));
    EXPECT_EQ(road.view.GetText(IDC_APN), "");
    EXPECT_TRUE(ras.dials.empty());

    keyring.Open();
    ASSERT_TRUE(road.RunUntil([&] { return !ras.dials.empty(); }));
    EXPECT_EQ(road.view.GetText(IDC_APN), "my.apn");
    EXPECT_EQ(ras.dials[0].userName, "me");
    EXPECT_EQ(ras.dials[0].password, "secret");
    // The module takes the stored APN for its context.
    EXPECT_TRUE(road.RunUntil(
        [&] { return road.CommandCount("AT+CGDCONT=1,\"IPV4V6\",\"my.apn\"") == 1; }));
}

#ifndef _WIN32  // the Secret Service keyring
// The start wants the password of settings that worked for this SIM while the keyring waits on a
// prompt nobody answers: the window goes on showing the modem and ends when asked.
TEST(WindowRoads, AKeyringThatNeverAnswersLeavesTheWindowFreeToEnd) {
    CSilentKeyring keyring;  // before the window: its settings use this session bus
    ASSERT_TRUE(keyring.Ready());
    CWindowRoad road("");
    IProfile& profile = AppProfile();
    profile.WriteProfileInt(kSectionApn, kValuePass, 1);
    profile.WriteProfileString(kSectionApn, kValueCcid, "89490200001234567890");
    profile.WriteProfileString(kSectionApn, kValueApn, "internet.t-d1.de");
    road.dlg->OnInitDialog();
    ASSERT_TRUE(keyring.WaitUntilAsked());
    // The modem's reports are shown before the keyring has answered; the settings wait.
    ASSERT_TRUE(road.RunUntil([&] { return ShowsTheModem(road); }));
    EXPECT_EQ(road.view.GetText(IDC_APN), "");
    EXPECT_TRUE(road.view.notices.empty());  // the keyring's bound has not passed
    const auto begun = std::chrono::steady_clock::now();
    road.dlg->OnClose();
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 10s);  // far below the keyring's bound
    EXPECT_TRUE(road.view.ended);
}

TEST(WindowRoads, WithoutAKeyringTheWindowSaysOnceThatThePasswordIsKeptForThisRun) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qp715-bus", 1);
    CWindowRoad road("");
    road.dlg->OnInitDialog();
    // The found APN's password was saved, and not kept.
    ASSERT_TRUE(road.RunUntil([&] { return !road.view.GetText(IDC_PASSWORD).empty(); }));
    road.dlg->OnBnClickedApply();  // saved again
    road.loop.DispatchPending([&](const WindowMessage& m) { road.dlg->OnMessage(m); });
    // A notice, not a box: the window goes on meanwhile.
    const std::vector<std::string> told = {
        "QP-715: No keyring answered: the APN password is kept for this run only."};
    EXPECT_EQ(road.view.notices, told);
    EXPECT_TRUE(road.view.boxes.empty());
    EXPECT_EQ(road.view.GetText(IDC_PASSWORD), "t-d1");
}
#endif
