#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <fstream>
#include <mutex>

#include "base/posix/UniqueFd.h"
#include "modem/ModemFinder.h"
#include "sim/devices/RunningSimulatorDevices.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Eventually.h"
#include "tests/support/Files.h"
#include "tests/support/OtherUser.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/TestPaths.h"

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

// A child that waits for its end under the given process id, which must be free: forked right
// after the kernel's last given id is set below it (root only). 0 when other processes kept
// taking the id first.
pid_t ChildWithProcessId(pid_t wanted) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        CUniqueFd last(::open("/proc/sys/kernel/ns_last_pid", O_RDWR | O_CLOEXEC));
        if (!last.Valid() || ::flock(last.Get(), LOCK_EX) != 0) {
            return 0;
        }
        const std::string below = std::to_string(wanted - 1);
        if (::write(last.Get(), below.data(), below.size()) != static_cast<ssize_t>(below.size())) {
            return 0;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::pause();
            ::_exit(0);
        }
        if (child == wanted) {
            return child;
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    return 0;
}

// The runtime folder of a session: a folder of the user's alone.
void UsePrivateRuntimeFolder(const CTempFolder& runtime) {
    ::chmod(runtime.Path().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
}

}  // namespace

TEST(RunningSimulators, AnAnnouncedSimulatorIsFoundAndItsUnplugAndReplugAreNoticed) {
    CTempFolder runtime;
    UsePrivateRuntimeFolder(runtime);
    // A killed simulator's entry stays behind; it is no device.
    std::filesystem::create_directories(sim::RegistryDirectory());
    ::chmod(sim::RegistryDirectory().c_str(), 0700);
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
    UsePrivateRuntimeFolder(runtime);
    sim::CSimulatorRegistration registration;
    EXPECT_FALSE(registration.Publish("/dev/pts/1\ndata=/dev/sda", "/dev/pts/2", ""));
    EXPECT_TRUE(sim::RunningSimulators().empty());
}

// Another local user gets to the registry's place first: without a runtime folder of the user's
// own (ssh, su, cron), or with one that is not the user's (su keeps the caller's). Nothing they
// planted is taken for a simulator, and no file is written through their links. With a home of
// the user's own, the registry moves there, where no one else can plant anything.
TEST(RunningSimulators, AnotherUsersFolderIsNeitherWrittenThroughNorBelieved) {
    QP715_PRIVATE_TMP();
    const std::string tmpFolder = "/tmp/qp715-" + std::to_string(::geteuid()) + "/qp715-sim";
    struct Case {
        const char* what;
        const char* runtime;   // XDG_RUNTIME_DIR: theirs, or none
        bool home;             // a home of the user's own
        std::string planted;   // the folder they prepared
        std::string registry;  // where the simulator is announced instead (its start); none
    };
    const Case cases[] = {
        {"their runtime folder", "/tmp/theirs", false, "/tmp/theirs/qp715-sim", tmpFolder},
        {"no runtime folder and no home", nullptr, false, tmpFolder, ""},
        {"no runtime folder, a home", nullptr, true, tmpFolder, "/tmp/ours/.cache/qp715-runtime-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(MountPrivateTmp());  // afresh for each case
        // A file of ours that they cannot read but can point a link at.
        std::filesystem::create_directories("/tmp/ours");
        ::chmod("/tmp/ours", 0700);
        std::ofstream("/tmp/ours/precious") << "precious\n";
        if (c.runtime != nullptr) {
            ASSERT_EQ(RunAsOtherUser(std::string("mkdir -m 700 ") + c.runtime), 0);
            ::setenv("XDG_RUNTIME_DIR", c.runtime, 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        ::unsetenv("XDG_CACHE_HOME");
        ::setenv("HOME", c.home ? "/tmp/ours" : "/nonexistent", 1);
        // A link where the announcement is written, and an entry of a live process (init) that
        // sends a program to their own terminal.
        ASSERT_EQ(
            RunAsOtherUser("mkdir -p -m 777 " + c.planted + " && ln -s /tmp/ours/precious " +
                           c.planted + "/" + std::to_string(::getpid()) + ".tmp && " +
                           "printf \"at=/dev/pts/77\\ndata=/dev/pts/78\\n\" > " + c.planted + "/1"),
            0);

        sim::CSimulatorRegistration registration;
        const bool announced = registration.Publish("/dev/pts/1", "/dev/pts/2", "");
        EXPECT_EQ(ReadFile("/tmp/ours/precious"), "precious\n");
        const auto found = sim::RunningSimulators();
        // Their folder is passed over for a folder of the user's own; in /tmp itself there is
        // none to be had.
        EXPECT_EQ(announced, !c.registry.empty());
        if (announced) {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].dataPort, "/dev/pts/2");
            EXPECT_EQ(sim::RegistryDirectory().string().rfind(c.registry, 0), 0u)
                << sim::RegistryDirectory();
        } else {
            EXPECT_TRUE(found.empty()) << found[0].atPort;
        }
    }
}

// A simulator killed outright is gone at once, and stays gone when another process takes its
// process id: it is told by the lock it holds on its entry, not by its process id.
TEST(RunningSimulators, AKilledSimulatorIsGoneAtOnceAndStaysGoneWhenItsProcessIdIsTaken) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a process a chosen process id";
    }
    CTempFolder runtime;
    UsePrivateRuntimeFolder(runtime);
    CNotices notices;
    CRunningSimulatorDevices devices(notices.Notify());
    ASSERT_TRUE(devices.StartWatch());
    CChildProcess simulator({ELS62_SIM});
    ASSERT_TRUE(Eventually([&] { return devices.Devices().size() == 2; }));
    const std::string data = devices.Devices()[1].portName.value_or("");
    ASSERT_TRUE(notices.WaitFor({"arrival " + data}));

    const pid_t pid = simulator.Pid();
    simulator.End(SIGKILL);
    EXPECT_TRUE(notices.WaitFor({"arrival " + data, "removal " + data}));
    const pid_t taker = ChildWithProcessId(pid);
    ASSERT_NE(taker, 0) << "process id " << pid << " could not be had again";
    EXPECT_TRUE(sim::RunningSimulators().empty());
    EXPECT_TRUE(devices.Devices().empty());
    ::kill(taker, SIGKILL);
    ::waitpid(taker, nullptr, 0);
}
