#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "dialup/DialUp.h"
#include "modem/DialUpState.h"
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
        // (A future, not a latch: mingw's g++ 12 can miss the wake-up of an atomic wait.)
        std::promise<void> go;
        const std::shared_future<void> start = go.get_future().share();
        std::thread user([&] {
            start.wait();
            HangUpConnection();
        });
        std::thread monitor([&] {
            start.wait();
            ras.up = false;
            GetRasConnectState();
        });
        go.set_value();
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
