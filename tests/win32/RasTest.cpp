// The RAS adapter and the dial-up above it against the stand-in rasapi32.dll of
// tests/win32/standin-ras, which plays RAS's part over the Linux els62-sim's data port and
// refuses what RAS refuses (scripts/test-windows loads it with WINEDLLOVERRIDES=rasapi32=n,b).
// The modem device RAS dials through is made in the prefix, its port the simulator's data port
// (QP715_TEST_COM_DATA). Real RAS is not exercised here.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <thread>

#include "dialup/DialUp.h"
#include "dialup/RasErrors.h"
#include "dialup/ras/WinRas.h"
#include "modem/DialUpState.h"
#include "modem/EHSxModem.h"
#include "tests/support/Eventually.h"
#include "tests/support/RecordingTarget.h"
#include "tests/win32/PhonebookEntry.h"
#include "tests/win32/TestDevices.h"
#include "tests/win32/TestProcess.h"
#include "ui/cli/win32/Console.h"

using namespace std::chrono_literals;

namespace {

const char* kModemName = "Cinterion ELS62 USB Modem \xE2\x84\x96 2";  // №

std::string Ras(unsigned state, unsigned error = 0) {
    return "WM_RASDIAL_EVENT " + std::to_string(state) + " " + std::to_string(error);
}

// The notices of a dial that connects, in RAS's order.
const std::vector<std::string> kDialToConnected = {
    Ras(RASCS_OpenPort),        Ras(RASCS_PortOpened),          Ras(RASCS_ConnectDevice),
    Ras(RASCS_DeviceConnected), Ras(RASCS_AllDevicesConnected), Ras(RASCS_Authenticate),
    Ras(RASCS_AuthNotify),      Ras(RASCS_Authenticated),       Ras(RASCS_AuthProject),
    Ras(RASCS_Projected),       Ras(RASCS_SubEntryConnected),   Ras(RASCS_ApplySettings),
    Ras(RASCS_Connected)};

std::string DataPort() {
    const char* port = std::getenv("QP715_TEST_COM_DATA");
    return port ? port : "";
}

// RAS installed as the process's dial-up service, its notices going to a recording window, and
// the modem device of the prefix whose port is the simulator's data port.
class RasTest : public ::testing::Test {
  protected:
    RasTest() {
        devices.Add({"USB\\VID_1E2D&PID_00D0&MI_00\\RAS&0", kModemClass,
                     "Cinterion ELS62 USB Modem", kModemName, DataPort(), true});
        InstallRasApi(&ras);
        InstallErrorBox([this](const std::string& text) { errors.push_back(text); });
        g_pNotifyWnd = &window;
        // The entry as every modem start writes it; the device's name crosses into UTF-16.
        modem.m_strDeviceName = kModemName;
        modem.CreatePhonebookEntry();
    }
    ~RasTest() override {
        CloseConnection();
        // One that a failed test left to another process: RAS would keep it past the test.
        if (const HRASCONN left = ras.FindConnection(kPhonebookEntryName); left != kNoRasConn) {
            ras.HangUp(left);
            Eventually([&] { return Released(left); }, 10s);
        }
        InstallRasApi(nullptr);  // after the hang-ups' releases
        g_pNotifyWnd = nullptr;
        InstallErrorBox(nullptr);
    }
    bool Has(const std::string& event) {
        const auto events = window.Events();
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    bool Released(HRASCONN handle) {
        unsigned state = 0;
        return ras.GetConnectStatus(handle, &state) == ERROR_INVALID_HANDLE;
    }
    void Connect() {
        window.Clear();
        ASSERT_TRUE(DialEntry(kPhonebookEntryName, "user", "pass"));
        ASSERT_TRUE(Eventually([&] { return Has(Ras(RASCS_Connected)); }, 20s));
    }

    CTestDevices devices;
    CWinRas ras;
    CRecordingTarget window;
    CEHSxModem modem{"COM199", MakeSerialPort()};  // never started
    std::vector<std::string> errors;
};

}  // namespace

TEST_F(RasTest, TheEntryIsAPhoneEntryWithItsTextsInUtf16AndAFailedWriteIsShownAtTheDial) {
    const auto stored = ReadPhonebookEntry("QP-715");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, 1u);  // RASET_Phone: RAS takes no entry without its type
    EXPECT_EQ(stored->entry.options, 0x2210u);
    EXPECT_EQ(stored->entry.options2, 4u);
    EXPECT_EQ(stored->entry.localPhoneNumber, "*99#");
    EXPECT_EQ(stored->entry.netProtocols, 0xCu);
    EXPECT_EQ(stored->entry.framingProtocol, 1u);
    EXPECT_EQ(stored->entry.idleDisconnectSeconds, 0xFFFFFFFFu);
    EXPECT_EQ(stored->entry.deviceType, "modem");
    EXPECT_EQ(stored->entry.deviceName, kModemName);
    // A name longer than RAS's field is refused, not cut.
    RasEntry entry;
    entry.deviceType = "modem";
    entry.deviceName = std::string(200, 'x');
    EXPECT_NE(ras.SetEntryProperties("QP-715", entry), 0u);
    // No modem device (its driver is missing): RAS refuses the entry, and the dial says so with
    // what RAS said, not that the entry cannot be found; the entry written before stays.
    modem.m_strDeviceName.clear();
    modem.CreatePhonebookEntry();
    EXPECT_FALSE(DialEntry(kPhonebookEntryName, "user", "pass"));
    EXPECT_EQ(g_bRasDialing, 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "The dial-up entry QP-715 could not be written: " +
                             *ras.GetErrorString(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(window.Events().empty());
    EXPECT_EQ(ReadPhonebookEntry("QP-715")->entry.deviceName, kModemName);
}

TEST_F(RasTest, ADialReportsRasStepsInOrderCountsBeyondFourGibibytesAndHangsUp) {
    Connect();
    EXPECT_EQ(window.Events(), kDialToConnected);
    EXPECT_EQ(g_bRasConnected, 1);
    EXPECT_EQ(GetRasConnectState(), static_cast<unsigned>(RASCS_Connected));
    // The stand-in's 32-bit counters start just below 4 GiB (QP715_STANDIN_RAS_BASE) and wrap
    // within the first seconds; the totals go on beyond them.
    RasStatistics statistics;
    ASSERT_EQ(ras.GetConnectionStatistics(g_hRasConn, &statistics), 0u);
    EXPECT_LT(statistics.bytesXmited, std::uint64_t{1} << 32);
    ASSERT_TRUE(Eventually(
        [&] {
            ras.GetConnectionStatistics(g_hRasConn, &statistics);
            return statistics.bytesXmited > (std::uint64_t{1} << 32);
        },
        20s));
    EXPECT_GT(statistics.bytesRcved, std::uint64_t{1} << 32);
    EXPECT_TRUE(errors.empty());
}

// RAS releases the port a moment after RasHangUpW: "Disconnected" comes once it has, so that a
// Connect right after it dials on a free port, not into ERROR_PORT_ALREADY_OPEN.
TEST_F(RasTest, AHangUpIsReportedOnceThePortIsReleasedAndTheNextDialConnects) {
    Connect();
    const HRASCONN first = g_hRasConn;
    window.Clear();
    HangUpConnection();
    EXPECT_EQ(g_hRasConn, kNoRasConn);
    EXPECT_EQ(g_bRasConnected, 0);
    ASSERT_TRUE(Eventually([&] { return Has(Ras(RASCS_Disconnected)); }, 10s));
    EXPECT_TRUE(Released(first));
    EXPECT_EQ(window.Events(), std::vector<std::string>{Ras(RASCS_Disconnected)});
    Connect();
    EXPECT_EQ(window.Events(), kDialToConnected);
    EXPECT_TRUE(errors.empty());
}

namespace {

// A notice that goes on only once Exit's hang-up has reached RAS (or after 10 s), as RAS's own
// thread goes on with a dial only when its notice has returned, while RasHangUpW waits for that
// thread: a hang-up that has to wait for the notice deadlocks.
class CWindowWaitingAtAuthentication : public CRecordingTarget {
  public:
    explicit CWindowWaitingAtAuthentication(CWinRas& ras) : m_ras(ras) {}
    void PostRasDialEvent(unsigned state, unsigned error) override {
        CRecordingTarget::PostRasDialEvent(state, error);
        if (state != RASCS_Authenticate) {
            return;
        }
        const HRASCONN dialling = g_hRasConn;
        exitThread = std::thread([this] {
            CloseConnection();  // the window's close while a dial is under way
            exited = true;
        });
        hangUpReachedRas = Eventually(
            [&] {
                unsigned now = 0;
                return m_ras.GetConnectStatus(dialling, &now) != 0 || now == RASCS_Disconnected;
            },
            10s);
    }

    std::thread exitThread;
    std::atomic<bool> exited{false};
    std::atomic<bool> hangUpReachedRas{false};

  private:
    CWinRas& m_ras;
};

}  // namespace

TEST_F(RasTest, ExitDuringAuthenticationHangsUpWithoutWaitingForTheNotice) {
    CWindowWaitingAtAuthentication waiting(ras);
    g_pNotifyWnd = &waiting;
    ASSERT_TRUE(DialEntry(kPhonebookEntryName, "user", "pass"));
    if (!Eventually([&] { return waiting.exited.load(); }, 30s)) {
        EndStuckTest("Exit's hang-up and the dial's notice wait for each other");
    }
    waiting.exitThread.join();
    EXPECT_TRUE(waiting.hangUpReachedRas);
    // Nothing after the hang-up: the dial is cancelled, not reported.
    const auto events = waiting.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), Ras(RASCS_Authenticate));
    EXPECT_EQ(g_hRasConn, kNoRasConn);
    EXPECT_EQ(g_bRasDialing, 0);
    EXPECT_EQ(g_bRasConnected, 0);
}

TEST_F(RasTest, AFailedDialShowsRasTextAndClearsTheState) {
    // The modem's port cannot be opened: RAS reports it at its first step.
    devices.Add({"USB\\VID_1E2D&PID_00D0&MI_00\\RAS&1", kModemClass, "Cinterion ELS62 USB Modem",
                 "Cinterion ELS62 USB Modem #9", "COM199", true});
    modem.m_strDeviceName = "Cinterion ELS62 USB Modem #9";
    modem.CreatePhonebookEntry();
    ASSERT_TRUE(DialEntry(kPhonebookEntryName, "", ""));
    ASSERT_TRUE(Eventually([&] { return Has(Ras(RASCS_OpenPort, 633)); }, 20s));
    // The notice's error hangs the line up and forgets it.
    EXPECT_TRUE(Eventually([&] { return g_bRasDialing == 0 && g_hRasConn == kNoRasConn; }));
    EXPECT_TRUE(errors.empty());  // the window decides what a notice's error shows
    // A dial RAS refuses at once shows its error once.
    modem.m_strDeviceName = "A modem this machine does not have";
    modem.CreatePhonebookEntry();
    EXPECT_FALSE(DialEntry(kPhonebookEntryName, "", ""));
    EXPECT_EQ(g_bRasDialing, 0);
    EXPECT_EQ(errors,
              std::vector<std::string>{"Stand-in: the entry names no modem of this machine."});
}

// RAS has texts for its own codes; a Win32 code gets the system's; none is ever empty.
TEST_F(RasTest, EveryErrorHasATextAUserCanRead) {
    EXPECT_EQ(ras.GetErrorString(633), "Stand-in: the modem's port cannot be opened.");
    EXPECT_EQ(ras.GetErrorString(651), "Stand-in: the module refused the dial (\xC3\xA9rror).");
    const auto system = ras.GetErrorString(ERROR_INVALID_PARAMETER);
    EXPECT_EQ(system, "Invalid parameter.");  // the system's text, without its line end
    EXPECT_EQ(DialUpErrorText(0x2000FFFF), "The dial-up service reported error 536936447.");
    // A user name longer than the dial record is refused before RAS with that code.
    EXPECT_FALSE(DialEntry(kPhonebookEntryName, std::string(257, 'u'), "pass"));
    EXPECT_EQ(errors, std::vector<std::string>{system.value_or("")});
}

// A killed program leaves its connection up, as RAS keeps it: the next start takes it over, and
// Disconnect ends it.
TEST_F(RasTest, AConnectionLeftByAKilledProgramIsFoundAgainAndDisconnectEndsIt) {
    EXPECT_FALSE(FindConnectionAgain());
    CTestProcess dialler(L"stay");
    HRASCONN left = kNoRasConn;
    ASSERT_TRUE(Eventually(
        [&] {
            unsigned state = 0;
            left = ras.FindConnection("QP-715");
            return left != kNoRasConn && ras.GetConnectStatus(left, &state) == 0 &&
                   state == RASCS_Connected;
        },
        60s));
    ASSERT_TRUE(dialler.Kill());
    const auto totals = FindConnectionAgain();
    ASSERT_TRUE(totals);
    EXPECT_EQ(g_hRasConn, left);
    EXPECT_EQ(g_bRasConnected, 1);
    EXPECT_EQ(g_bRasDialing, 0);
    EXPECT_GE(totals->bytesXmited, 4294937296u);  // the counters of the connection, since its start
    EXPECT_EQ(GetRasConnectState(), static_cast<unsigned>(RASCS_Connected));
    EXPECT_FALSE(FindConnectionAgain());  // taken once
    HangUpConnection();
    ASSERT_TRUE(Eventually([&] { return Has(Ras(RASCS_Disconnected)); }, 10s));
    EXPECT_TRUE(Released(left));
    EXPECT_EQ(ras.FindConnection("QP-715"), kNoRasConn);
}

// A program that ends while connected hangs up and waits for the release: the port is free as
// soon as it has gone.
TEST_F(RasTest, AProgramThatEndsWhileConnectedLeavesNoPortHalfClosed) {
    CTestProcess program(L"end");
    EXPECT_EQ(program.WaitForEnd(60s), std::optional<unsigned long>(0));
    EXPECT_EQ(ras.FindConnection("QP-715"), kNoRasConn);
    Connect();
    EXPECT_EQ(window.Events(), kDialToConnected);
}

// Closing qp715-cli.exe's console window ends the process as soon as the handler returns: it
// returns only once the run has hung up and the port is released.
TEST_F(RasTest, ClosingTheConsoleEndsTheProcessOnlyAfterTheHangUp) {
    Connect();
    const HRASCONN connection = g_hRasConn;
    std::atomic<bool> interrupted{false};
    OnConsoleInterrupt([&] { interrupted = true; });
    std::thread run([&] {  // the console program's main thread
        Eventually([&] { return interrupted.load(); }, 20s);
        CloseConnection();
        FinishHangUps();
        OnConsoleInterrupt(nullptr);
        EndConsoleRun();
    });
    constexpr unsigned long kCloseEvent = 2;  // CTRL_CLOSE_EVENT
    EXPECT_TRUE(HandleConsoleControl(kCloseEvent));
    EXPECT_TRUE(Released(connection));
    run.join();
}

// The other side of the tests above that need a second process: run by CTestProcess with
// QP715_RAS_TEST_PROCESS set, it dials and then stays until it is killed ("stay") or ends as the
// programs do ("end").
TEST(RasTestProcess, DialsAndStaysOrEnds) {
    const char* role = std::getenv("QP715_RAS_TEST_PROCESS");
    if (role == nullptr) {
        GTEST_SKIP() << "started by the tests above";
    }
    CWinRas ras;
    InstallRasApi(&ras);
    CRecordingTarget window;
    g_pNotifyWnd = &window;
    ASSERT_TRUE(DialEntry(kPhonebookEntryName, "user", "pass"));
    ASSERT_TRUE(Eventually([] { return g_bRasConnected == 1; }, 30s));
    if (std::string(role) == "stay") {
        Eventually([] { return false; }, 120s);  // killed long before
    }
    CloseConnection();       // the modem object's close
    InstallRasApi(nullptr);  // the end of the session
    g_pNotifyWnd = nullptr;
}
