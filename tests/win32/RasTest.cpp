// The RAS adapter against the stand-in rasapi32.dll of tests/win32/standin-ras, which plays
// RAS's part over the Linux els62-sim's data port (scripts/test-windows loads it with
// WINEDLLOVERRIDES=rasapi32=n,b and names the port). Real RAS is not exercised here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "dialup/DialUp.h"
#include "dialup/ras/WinRas.h"
#include "modem/DialUpState.h"
#include "modem/EHSxModem.h"
#include "tests/support/Eventually.h"
#include "tests/support/RecordingTarget.h"
#include "tests/win32/PhonebookEntry.h"

using namespace std::chrono_literals;

namespace {

std::string Ras(unsigned state, unsigned error = 0) {
    return "WM_RASDIAL_EVENT " + std::to_string(state) + " " + std::to_string(error);
}

// RAS installed as the process's dial-up service, its notices going to a recording window.
class RasTest : public ::testing::Test {
  protected:
    RasTest() {
        InstallRasApi(&ras);
        InstallErrorBox([this](const std::string& text) { errors.push_back(text); });
        g_pNotifyWnd = &window;
        // The entry as every modem start writes it; the device's name crosses into UTF-16.
        modem.m_strDeviceName = "Cinterion ELS62 USB Modem \xE2\x84\x96 2";  // №
        modem.CreatePhonebookEntry();
    }
    ~RasTest() override {
        CloseConnection();
        g_pNotifyWnd = nullptr;
        InstallErrorBox(nullptr);
        InstallRasApi(nullptr);
    }
    bool Has(const std::string& event) {
        const auto events = window.Events();
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    CWinRas ras;
    CRecordingTarget window;
    CEHSxModem modem{"COM199", MakeSerialPort()};  // never started
    std::vector<std::string> errors;
};

}  // namespace

TEST_F(RasTest, TheEntryIsWrittenInTheRecordSizeRasAsksForWithItsTextsInUtf16) {
    const auto stored = ReadPhonebookEntry("QP-715");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size, DefaultEntrySize());
    EXPECT_EQ(stored->entry.options, 0x2210u);
    EXPECT_EQ(stored->entry.options2, 4u);
    EXPECT_EQ(stored->entry.localPhoneNumber, "*99#");
    EXPECT_EQ(stored->entry.netProtocols, 0xCu);
    EXPECT_EQ(stored->entry.framingProtocol, 1u);
    EXPECT_EQ(stored->entry.idleDisconnectSeconds, 0xFFFFFFFFu);
    EXPECT_EQ(stored->entry.deviceType, "modem");
    EXPECT_EQ(stored->entry.deviceName, "Cinterion ELS62 USB Modem \xE2\x84\x96 2");
    // A name longer than RAS's field is refused, not cut.
    RasEntry entry;
    entry.deviceName = std::string(200, 'x');
    EXPECT_NE(ras.SetEntryProperties("QP-715", entry), 0u);
}

TEST_F(RasTest, ADialReportsRasStepsInOrderCountsBeyondFourGibibytesAndHangsUp) {
    ASSERT_TRUE(DialEntry(kPhonebookEntryName, "user", "p\xC3\xA4ss"));
    ASSERT_TRUE(Eventually([&] { return Has(Ras(RASCS_Connected)); }, 20s));
    EXPECT_EQ(window.Events(),
              (std::vector<std::string>{Ras(RASCS_OpenPort), Ras(RASCS_PortOpened),
                                        Ras(RASCS_ConnectDevice), Ras(RASCS_DeviceConnected),
                                        Ras(RASCS_AllDevicesConnected), Ras(RASCS_Authenticate),
                                        Ras(RASCS_Authenticated), Ras(RASCS_Connected)}));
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
    window.Clear();
    HangUpConnection();
    EXPECT_EQ(window.Events(), std::vector<std::string>{Ras(RASCS_Disconnected)});
    EXPECT_EQ(g_hRasConn, kNoRasConn);
    unsigned state = 0;
    EXPECT_NE(ras.GetConnectStatus(1, &state), 0u);
    // The module is back in command mode: the next dial connects again.
    window.Clear();
    ASSERT_TRUE(DialEntry(kPhonebookEntryName, "user", "pass"));
    EXPECT_TRUE(Eventually([&] { return Has(Ras(RASCS_Connected)); }, 20s));
    EXPECT_TRUE(errors.empty());
}

TEST_F(RasTest, AFailedDialShowsRasTextOrNoneAndClearsTheState) {
    // The modem's port cannot be opened: RAS reports it at its first step.
    const std::wstring port =
        L"QP715_STANDIN_RAS_PORT=" + std::wstring(_wgetenv(L"QP715_STANDIN_RAS_PORT"));
    _wputenv(L"QP715_STANDIN_RAS_PORT=COM199");
    ASSERT_TRUE(DialEntry(kPhonebookEntryName, "", ""));
    ASSERT_TRUE(Eventually([&] { return Has(Ras(RASCS_OpenPort, 633)); }, 20s));
    _wputenv(port.c_str());
    // The notice's error hangs the line up and forgets it.
    EXPECT_TRUE(Eventually([&] { return g_bRasDialing == 0 && g_hRasConn == kNoRasConn; }));
    EXPECT_EQ(ras.GetErrorString(633), "Stand-in: the modem's port cannot be opened.");
    EXPECT_EQ(ras.GetErrorString(651), "Stand-in: the module refused the dial (\xC3\xA9rror).");
    EXPECT_EQ(ras.GetErrorString(12345), std::nullopt);  // RAS has no text for it
    EXPECT_TRUE(errors.empty());  // the window decides what a notice's error shows
    // A dial RAS refuses at once shows its error once.
    RasEntry entry;
    entry.deviceType = "isdn";
    entry.deviceName = "x";
    ASSERT_EQ(ras.SetEntryProperties("QP-715", entry), 0u);
    EXPECT_FALSE(DialEntry(kPhonebookEntryName, "", ""));
    EXPECT_EQ(g_bRasDialing, 0);
    EXPECT_EQ(errors, std::vector<std::string>{"Stand-in: the entry names no modem."});
}
