#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

#include "modem/ModemFinder.h"
#include "modem/sim/RunningSimulatorDevices.h"
#include "tests/support/Files.h"

using namespace std::chrono_literals;

namespace {

// The notices of the registry's watch, waited for as they come.
class CNotices {
  public:
    DeviceNotify Notify() {
        return [this](DeviceEvent event, const std::string& port) {
            std::lock_guard lock(m_mutex);
            m_notices.push_back((event == DBT_DEVICEARRIVAL ? "arrival " : "removal ") + port);
            m_changed.notify_all();
        };
    }
    bool WaitFor(std::vector<std::string> expected) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_notices == expected; });
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_notices;
};

// A process id that no process has: a child that has ended and been reaped.
long EndedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

}  // namespace

TEST(RunningSimulators, AnAnnouncedSimulatorIsFoundAndItsUnplugAndReplugAreNoticed) {
    CTempFolder runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    // A killed simulator's entry stays behind; it is no device.
    std::filesystem::create_directories(sim::RegistryDirectory());
    std::ofstream(sim::RegistryDirectory() / std::to_string(EndedProcessId()))
        << "at=/dev/pts/90\ndata=/dev/pts/91\nscenario=\n";

    CNotices notices;
    CRunningSimulatorDevices devices(notices.Notify());
    ASSERT_TRUE(devices.StartWatch());
    EXPECT_TRUE(devices.Devices().empty());

    sim::CSimulatorRegistration registration;
    ASSERT_TRUE(registration.Publish("/dev/pts/1", "/dev/pts/2", "/home/u/scenario"));
    ASSERT_TRUE(notices.WaitFor({"arrival /dev/pts/2"}));
    const auto listed = devices.Devices();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].portName, "/dev/pts/1");
    EXPECT_EQ(listed[0].description, kAtPortText);
    EXPECT_TRUE(listed[1].isModem);
    EXPECT_EQ(sim::RunningSimulators().front().scenario, "/home/u/scenario");

    registration.Withdraw();
    ASSERT_TRUE(notices.WaitFor({"arrival /dev/pts/2", "removal /dev/pts/2"}));
    ASSERT_TRUE(registration.Publish("/dev/pts/3", "/dev/pts/4", ""));
    EXPECT_TRUE(
        notices.WaitFor({"arrival /dev/pts/2", "removal /dev/pts/2", "arrival /dev/pts/4"}));
}

TEST(RunningSimulators, APortPathWithALineBreakIsNotAnnounced) {
    CTempFolder runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    sim::CSimulatorRegistration registration;
    EXPECT_FALSE(registration.Publish("/dev/pts/1\ndata=/dev/sda", "/dev/pts/2", ""));
    EXPECT_TRUE(sim::RunningSimulators().empty());
}
