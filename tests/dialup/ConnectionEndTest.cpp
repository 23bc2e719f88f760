#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <thread>

#include "dialup/DialUp.h"
#include "dialup/DialUpState.h"
#include "tests/support/FakeRas.h"
#include "tests/support/RecordingTarget.h"

TEST(ConnectionEnd, AHangUpAndADropNoticedAtTheSameMomentReportOneEnd) {
    CFakeRas ras;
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
