#include <gtest/gtest.h>

#include <mutex>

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
    ASSERT_EQ(port->Open(simulator->AtPortPath()), ISerialPort::OpenResult::Opened);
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
