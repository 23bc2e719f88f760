#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "modem/SerialPort.h"
#include "tests/support/Eventually.h"
#include "tests/support/SimulatorFixture.h"

using namespace std::chrono_literals;

TEST(Simulator, AReplugBringsANewPairOfPortsAndAModemStartedAfresh) {
    auto simulator = StartSimulator();
    std::mutex mutex;
    std::vector<std::string> notices;
    const auto note = [&](const std::string& what) {
        std::lock_guard lock(mutex);
        notices.push_back(what);
    };
    simulator->SetUnplugHandler([&] { note("unplugged " + simulator->DataPortPath()); });
    simulator->SetReplugHandler([&] { note("plugged " + simulator->DataPortPath()); });
    const std::string dataPort = simulator->DataPortPath();

    simulator->Unplug(true);
    ASSERT_TRUE(Eventually([&] { return std::lock_guard(mutex), notices.size() == 1; }));
    EXPECT_FALSE(simulator->WaitUntilEnded(0ms));  // waits for its replug
    simulator->Replug();
    ASSERT_TRUE(Eventually([&] { return std::lock_guard(mutex), notices.size() == 2; }));
    EXPECT_EQ(notices, (std::vector<std::string>{"unplugged " + dataPort,
                                                 "plugged " + simulator->DataPortPath()}));
    // The new AT port answers, with the echo of a module that has just started.
    auto port = MakeSerialPort();
    ASSERT_TRUE(port->Open(simulator->AtPortPath()));
    ASSERT_TRUE(port->Write("AT\r\n"));
    std::string answer;
    char buffer[256];
    while (answer.find("OK") == std::string::npos) {
        const int got = port->ReadBurst(buffer, sizeof buffer, 5000);
        ASSERT_GT(got, 0) << answer;
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(answer, "AT\r\n\r\nOK\r\n");
    port->Close();
    simulator->Stop();
}

TEST(Simulator, TheScenarioUnplugsAndReplugsAndEndsOnlyAtAnUnplugWithoutReplug) {
    auto simulator = StartSimulator("at 0.1 unplug\nat 0.2 replug\nat 0.3 unplug\n");
    std::atomic<int> replugs{0};
    simulator->SetReplugHandler([&] { ++replugs; });
    ASSERT_TRUE(simulator->WaitUntilEnded(5s));
    EXPECT_EQ(replugs, 1);
}

// Whoever clears a handler may then take away what the handler reaches (a test's window): the
// clearing must wait for a call under way. Checked on the command observer; the unplug and
// replug handlers are called the same way.
TEST(Simulator, ClearingTheCommandObserverWaitsForACallUnderWay) {
    auto simulator = StartSimulator();
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    std::atomic<bool> cleared{false};
    std::atomic<bool> clearedWhileRunning{false};
    simulator->SetCommandObserver([&] {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait_for(lock, 10s, [&] { return released; });
        clearedWhileRunning = cleared.load();
    });
    auto port = MakeSerialPort();
    ASSERT_TRUE(port->Open(simulator->AtPortPath()));
    ASSERT_TRUE(port->Write("AT\r\n"));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return entered; }));
    }
    std::thread clearer([&] {
        simulator->SetCommandObserver(nullptr);
        cleared = true;
        changed.notify_all();
    });
    {
        // A clearing that does not wait returns while the observer still runs.
        std::unique_lock lock(mutex);
        changed.wait_for(lock, 300ms, [&] { return cleared.load(); });
        released = true;
        changed.notify_all();
    }
    clearer.join();
    EXPECT_FALSE(clearedWhileRunning);
    port->Close();
    simulator->Stop();
}
