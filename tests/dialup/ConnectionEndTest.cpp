#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <thread>

#include "dialup/DialUp.h"
#include "dialup/DialUpState.h"
#include "tests/support/RecordingTarget.h"

namespace {

// The dial-up service of one live connection (handle 1) that the test can drop. A stand-in,
// since this machine has no dial-up service to race against.
class COneConnectionRas : public IRasApi {
  public:
    unsigned SetEntryProperties(const std::string&, const RasEntry&) override { return 0; }
    unsigned Dial(const RasDialParams&, RasDialNotifier, std::atomic<HRASCONN>*) override {
        return 0;
    }
    unsigned HangUp(HRASCONN handle) override {
        if (handle != 1) {
            return 6;
        }
        up = false;
        return 0;
    }
    unsigned GetConnectStatus(HRASCONN handle, unsigned* state) override {
        *state = handle == 1 && up ? static_cast<unsigned>(RASCS_Connected) : 0u;
        return *state == 0 ? 6 : 0;
    }
    unsigned GetConnectionStatistics(HRASCONN, RasStatistics*) override { return 6; }
    std::optional<std::string> GetErrorString(unsigned) override { return std::nullopt; }

    std::atomic<bool> up{true};
};

}  // namespace

TEST(ConnectionEnd, AHangUpAndADropNoticedAtTheSameMomentReportOneEnd) {
    COneConnectionRas ras;
    CRecordingTarget window;
    InstallRasApi(&ras);
    g_pNotifyWnd = &window;
    constexpr int kRounds = 2000;
    for (int round = 0; round < kRounds; ++round) {
        ras.up = true;
        g_hRasConn = 1;
        g_bRasDialing = 0;
        g_bRasConnected = 1;
        // The user's Disconnect on the window's thread, the monitor's tick on the worker's, as
        // the line drops: both find the connection up at first.
        std::latch start(2);
        std::thread user([&] {
            start.arrive_and_wait();
            HangUpConnection();
        });
        std::thread monitor([&] {
            start.arrive_and_wait();
            ras.up = false;
            GetRasConnectState();
        });
        user.join();
        monitor.join();
    }
    const auto events = window.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "WM_RASDIAL_EVENT 8193 0"), kRounds);
    EXPECT_EQ(g_bRasConnected, 0);
    EXPECT_EQ(g_hRasConn, kNoRasConn);
    g_pNotifyWnd = nullptr;
    InstallRasApi(nullptr);
}
