#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "modem/SerialPort.h"
#include "tests/support/Eventually.h"
#include "tests/support/Files.h"
#include "tests/support/SimulatorFixture.h"

using namespace std::chrono_literals;

extern char** environ;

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
    ASSERT_EQ(port->Open(simulator->AtPortPath()), ISerialPort::OpenResult::Opened);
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

namespace {

// Reads from the port until what it has read contains the text; false on an error or after a
// generous wait without it.
bool ReadUntil(ISerialPort& port, const std::string& text, std::string* got) {
    char buffer[256];
    while (got->find(text) == std::string::npos) {
        const int read = port.ReadBurst(buffer, sizeof buffer, 5000);
        if (read <= 0) {
            return false;
        }
        got->append(buffer, static_cast<std::size_t>(read));
    }
    return true;
}

// A simulator whose network side is the given shell command, which first writes its process id
// into a file, and the data port dialled into a call with it; data written right after the dial
// line, in the same write.
struct CallWithNetwork {
    explicit CallWithNetwork(const std::string& command, const std::string& data = "") {
        simulator =
            StartSimulator("network-side echo $$ > '" + pidFile.string() + "'; " + command + "\n");
        dataPort = simulator->DataPortPath();
        EXPECT_EQ(port->Open(dataPort), ISerialPort::OpenResult::Opened);
        EXPECT_TRUE(port->Write("ATD*99#\r\n" + data));
        std::string answer;
        EXPECT_TRUE(ReadUntil(*port, "CONNECT\r\n", &answer)) << answer;
        afterConnect = answer.substr(answer.find("CONNECT\r\n") + 9);
        EXPECT_TRUE(Eventually([&] { return !ReadFile(pidFile).empty(); }));
    }
    // The network command has ended and been reaped.
    bool NetworkEnded() const {
        return ::kill(std::stoi(ReadFile(pidFile)), 0) != 0 && errno == ESRCH;
    }

    CTempFolder temp;
    const std::filesystem::path pidFile = temp.Path() / "network.pid";
    std::unique_ptr<sim::CEls62Simulator> simulator;
    std::string dataPort;
    std::unique_ptr<ISerialPort> port = MakeSerialPort();
    std::string afterConnect;  // what the port gave after CONNECT while the dial was read
};

}  // namespace

TEST(SimulatorNetworkSide, ADataCallCarriesItsBytesBothWaysUnchanged) {
    // The host's first bytes may come with the dial line's LF.
    CallWithNetwork call("exec cat", "~first");
    // Binary bytes and an escape sequence are the call's data, not commands to the module.
    const std::string data = std::string("\x7e\xff\x03\xc0\x21+++AT\r\x00\x7e", 13) + "end";
    ASSERT_TRUE(call.port->Write(data));
    std::string echoed = call.afterConnect;
    ASSERT_TRUE(ReadUntil(*call.port, "end", &echoed)) << echoed;
    EXPECT_EQ(echoed, "~first" + data);
    call.simulator->Stop();
    EXPECT_TRUE(call.NetworkEnded());
}

TEST(SimulatorNetworkSide, TheCallEndsWithTheNetworkADropOrAnUnplug) {
    enum class End { NetworkStops, Drop, Unplug };
    for (const End end : {End::NetworkStops, End::Drop, End::Unplug}) {
        SCOPED_TRACE(static_cast<int>(end));
        // The network command answers three bytes with "bye" and ends.
        CallWithNetwork call("head -c 3 >/dev/null; printf bye");
        std::string got;
        if (end == End::NetworkStops) {
            ASSERT_TRUE(call.port->Write("abc"));
            ASSERT_TRUE(ReadUntil(*call.port, "bye", &got));
        } else if (end == End::Drop) {
            call.simulator->DropDataCall();
        } else {
            call.simulator->Unplug();
        }
        if (end == End::Unplug) {
            ASSERT_TRUE(call.simulator->WaitUntilEnded(5s));
            EXPECT_TRUE(call.NetworkEnded());
            continue;
        }
        // NO CARRIER once the relay has stopped, then the line hangs up; the data port comes
        // back as a new line that takes commands.
        ASSERT_TRUE(ReadUntil(*call.port, "\r\nNO CARRIER\r\n", &got)) << got;
        EXPECT_TRUE(call.NetworkEnded());
        char buffer[64];
        EXPECT_EQ(call.port->ReadBurst(buffer, sizeof buffer, 5000), ISerialPort::kFailed);
        ASSERT_TRUE(Eventually([&] { return call.simulator->DataPortPath() != call.dataPort; }));
        auto again = MakeSerialPort();
        ASSERT_EQ(again->Open(call.simulator->DataPortPath()), ISerialPort::OpenResult::Opened);
        ASSERT_TRUE(again->Write("AT\r"));
        std::string answer;
        EXPECT_TRUE(ReadUntil(*again, "OK\r\n", &answer)) << answer;
    }
}

namespace {

// Writes the line to the port and reads until the text has come; what came.
std::string Ask(ISerialPort& port, const std::string& line, const std::string& until) {
    std::string got;
    EXPECT_TRUE(port.Write(line));
    EXPECT_TRUE(ReadUntil(port, until, &got)) << got;
    return got;
}

// A standard dialer run on the port (as its standard input and output) with the script; its
// exit status: 0 when every expected answer came, 3 at a time-out, 4 at the first ABORT string.
int RunDialer(const std::string& port, std::vector<std::string> script) {
    script.insert(script.begin(), {"/usr/sbin/chat", "-t", "10", "ABORT", "ERROR", "ABORT",
                                   "NO CARRIER", "ABORT", "BUSY"});
    std::vector<char*> argv;
    for (std::string& arg : script) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, port.c_str(), O_RDWR | O_NOCTTY, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    pid_t dialer = 0;
    const int spawned = ::posix_spawn(&dialer, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(dialer, &status, 0) != dialer) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// A standard dialer's own initialisation before its dial (reset, factory settings, result codes,
// echo, auto-answer off, the DCD and DTR lines, identification), as a module takes it.
TEST(Simulator, AStandardDialersInitialisationAndDialGoThrough) {
    if (::access("/usr/sbin/chat", X_OK) != 0) {
        GTEST_SKIP() << "chat (package ppp, installed by scripts/setup) is missing";
    }
    auto simulator = StartSimulator();
    EXPECT_EQ(RunDialer(simulator->DataPortPath(),
                        {"", "ATZ", "OK", "AT&F", "OK", "ATQ0 V1 E1 S0=0 &C1 &D2", "OK", "ATI",
                         "ELS62-E", "", "OK", "ATDT*99#", "CONNECT"}),
              0);
    simulator->Stop();
}

// The command line on the port itself: S3 ends it, S5 erases the character before, A/ runs the
// last line again without a line end; the answers follow S3 too.
TEST(Simulator, TheCommandLineEndsAtS3AndCanBeEdited) {
    auto simulator = StartSimulator();
    auto port = MakeSerialPort();
    ASSERT_EQ(port->Open(simulator->AtPortPath()), ISerialPort::OpenResult::Opened);
    EXPECT_EQ(Ask(*port, "ATE0S3=33\r", "OK!\n"), "ATE0S3=33\r\n!\nOK!\n");
    EXPECT_EQ(Ask(*port, "ATS0=19\b2!", "OK!\n"), "!\nOK!\n");
    EXPECT_EQ(Ask(*port, "ATS0?!", "OK!\n"), "!\n012!\n!\nOK!\n");
    EXPECT_EQ(Ask(*port, "A/", "OK!\n"), "!\n012!\n!\nOK!\n");
    port->Close();
    simulator->Stop();
}

// The host lets go of the data port during a call (its program killed, the port closed), as a
// real port drops DTR: as the module's &D setting says, the call ends and the port takes
// commands and dials again (&D2, the default), the port takes commands while the call holds
// (&D1: ATO goes back to it), or nothing happens (&D0). Nothing stale waits for the next program
// that opens the port.
TEST(Simulator, AHostThatLetsGoOfTheLineDuringACallIsTreatedAsTheDtrSettingSays) {
    struct Case {
        const char* setting;
        const char* next;      // what the next program sends
        const char* expected;  // all that it reads
    };
    const Case cases[] = {
        {"&D2", "ATO\r", "\r\nNO CARRIER\r\n"},
        {"&D1", "ATO\r", "\r\nCONNECT\r\n"},
        {"&D0", "+++", "\r\nOK\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        auto simulator = StartSimulator();
        const std::string dataPort = simulator->DataPortPath();
        auto host = MakeSerialPort();
        ASSERT_EQ(host->Open(dataPort), ISerialPort::OpenResult::Opened);
        Ask(*host, std::string("ATE0") + c.setting + "\r", "OK\r\n");
        Ask(*host, "ATD*99#\r", "CONNECT\r\n");
        host->Close();
        if (std::string(c.setting) != "&D0") {
            ASSERT_TRUE(simulator->WaitUntilHostLetGo(sim::CEls62Module::kDataPort, 10s));
        }

        auto next = MakeSerialPort();
        ASSERT_EQ(next->Open(dataPort), ISerialPort::OpenResult::Opened);
        EXPECT_EQ(Ask(*next, c.next, c.expected), c.expected);
        if (std::string(c.setting) == "&D2") {
            EXPECT_EQ(Ask(*next, "ATD*99#\r", "\r\n"), "\r\nCONNECT\r\n");
        }
        next->Close();
        simulator->Stop();
    }
}

// A host killed during a call with the network side: the network's end of the call is ended,
// and the port dials a new call.
TEST(SimulatorNetworkSide, AHostThatLetsGoOfTheLineEndsTheCallWithTheNetwork) {
    CallWithNetwork call("exec cat");
    call.port->Close();
    ASSERT_TRUE(call.simulator->WaitUntilHostLetGo(sim::CEls62Module::kDataPort, 10s));
    EXPECT_TRUE(call.NetworkEnded());
    auto next = MakeSerialPort();
    ASSERT_EQ(next->Open(call.simulator->DataPortPath()), ISerialPort::OpenResult::Opened);
    EXPECT_EQ(Ask(*next, "ATD*99#\r", "CONNECT\r\n"), "ATD*99#\r\n\r\nCONNECT\r\n");
    call.simulator->Stop();
}
