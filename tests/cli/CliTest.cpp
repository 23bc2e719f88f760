#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <future>

#include "modem/ModemEvents.h"
#include "sim/SimulatorRegistry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "tests/support/SilentKeyring.h"
#include "ui/cli/CliOptions.h"
#include "ui/cli/EventLine.h"

namespace {

struct Result {
    int status = -1;
    std::string output;  // standard output and standard error together
};

Result RunCli(const std::string& arguments) {
    const std::string command = std::string(QP715_CLI) + " " + arguments + " 2>&1";
    Result result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        result.output.append(buffer, got);
    }
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string ProfileName() {
    return TestScopedName("qp715-cli-test");
}

// A scenario file of the running test's own, holding this text.
std::string ScenarioFile(const std::string& text) {
    const std::string path = ::testing::TempDir() + "/" + ProfileName() + ".scn";
    std::ofstream(path) << text;
    return path;
}

// qp715-cli on the simulator with that scenario and the test's own profile.
Result RunOnScenario(const std::string& scenario, const std::string& arguments) {
    return RunCli("--simulate=" + ScenarioFile(scenario) + " " + arguments + " --profile " +
                  ProfileName());
}

}  // namespace

TEST(CliOptions, ParsesEveryOptionAndRefusesTheRest) {
    const auto parsed = ParseCliOptions(
        {"--simulate=s.txt", "--pin", "1234", "--seconds=5", "--connect", "--profile", "p"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_TRUE(parsed.options->simulate);
    EXPECT_EQ(parsed.options->scenario, "s.txt");
    EXPECT_EQ(parsed.options->pin, "1234");
    EXPECT_EQ(parsed.options->seconds, 5);
    EXPECT_TRUE(parsed.options->connect);
    EXPECT_EQ(parsed.options->profile, "p");
    EXPECT_FALSE(parsed.options->pppdWithSimulator);
    EXPECT_TRUE(ParseCliOptions({"--simulate", "--dialer=pppd"}).options->pppdWithSimulator);
    EXPECT_EQ(ParseCliOptions({"--port", "/dev/ttyACM0"}).options->port, "/dev/ttyACM0");

    const std::vector<std::vector<std::string>> bad = {
        {"--frobnicate"},    {"--port"},        {"--port="},
        {"--seconds", "x"},  {"--seconds=-1"},  {"--port", "/dev/x", "--simulate"},
        {"--seconds", "5s"}, {"--pin", "12a4"}, {"--pin", "1\"\r\nAT"},
        {"--pin", "123"},    {"--dialer=pppd"}, {"--simulate", "--dialer", "sim"}};
    for (const auto& arguments : bad) {
        const auto result = ParseCliOptions(arguments);
        EXPECT_FALSE(result.options) << arguments[0];
        EXPECT_FALSE(result.error.empty());
    }
}

TEST(CliEventLine, NamesTheEventAndHidesThePassword) {
    struct Case {
        WindowMessage message;
        const char* line;
    };
    const Case cases[] = {
        {{WM_MODEM_EVENT, MODEM_EVENT_SIGNAL_LEVEL, 4, {}}, "MODEM_EVENT_SIGNAL_LEVEL 4"},
        {{WM_MODEM_EVENT, MODEM_EVENT_RECV_BYTES, 5000000000, {}},
         "MODEM_EVENT_RECV_BYTES 5000000000"},
        {{WM_MODEM_EVENT, MODEM_EVENT_OPERATOR, 0, "\"Telekom.de\""},
         "MODEM_EVENT_OPERATOR \"Telekom.de\""},
        {{WM_MODEM_EVENT, MODEM_EVENT_APN, 0, std::nullopt}, "MODEM_EVENT_APN"},
        {{WM_MODEM_EVENT, MODEM_EVENT_PASSWORD, 0, "secret"}, "MODEM_EVENT_PASSWORD <hidden>"},
        {{WM_MODEM_EVENT, MODEM_EVENT_PASSWORD, 0, ""}, "MODEM_EVENT_PASSWORD"},
        {{WM_MODEM_EVENT, MODEM_EVENT_MANUFACTURER, 0, "a\x01z"}, "MODEM_EVENT_MANUFACTURER a?z"},
        {{WM_MODEM_EVENT, MODEM_EVENT_NO_SIM, 0, {}}, "MODEM_EVENT_NO_SIM"},
        {{WM_RASDIAL_EVENT, 0x2000, 0, {}}, "WM_RASDIAL_EVENT RASCS_Connected 0"},
        {{WM_RASDIAL_EVENT, 2, 651, {}}, "WM_RASDIAL_EVENT RASCS_ConnectDevice 651"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatEventLine(c.message), c.line);
    }
}

TEST(Cli, ShowsTheWholeDialogueOfANewSimOnTheSimulator) {
    const Result result = RunCli("--simulate --seconds 3 --profile " + ProfileName());
    EXPECT_EQ(result.status, 0) << result.output;
    for (const char* line :
         {"MODEM_EVENT_MANUFACTURER Cinterion\n", "MODEM_EVENT_MODEL ELS62-E\n",
          "MODEM_EVENT_OPERATOR \"Telekom.de\"\n", "MODEM_EVENT_NETWORK_TYPE 3\n",
          "MODEM_EVENT_SIGNAL_LEVEL 4\n",
          "MODEM_EVENT_APN internet.t-d1.de\nMODEM_EVENT_USER_NAME\nMODEM_EVENT_PASSWORD "
          "<hidden>\n"}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << result.output;
    }
    EXPECT_EQ(result.output.find("t-d1\n"), std::string::npos);  // the password itself
}

TEST(Cli, AskedForThePinItStartsAgainWithTheOneGiven) {
    const Result result = RunOnScenario("sim pin 2468\n", "--pin 2468 --seconds 3");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("MODEM_EVENT_PIN_REQUIRED\n"), std::string::npos);
    EXPECT_NE(result.output.find("MODEM_EVENT_PASSWORD <hidden>\n"), std::string::npos)
        << result.output;
}

TEST(Cli, NoSimEndsTheRunWithItsOwnStatus) {
    const Result result = RunOnScenario("sim absent\n", "--seconds 10");
    EXPECT_EQ(result.status, 3) << result.output;
    EXPECT_NE(result.output.find("MODEM_EVENT_NO_SIM\n"), std::string::npos);
}

TEST(Cli, FindsTheSimulatorThroughDiscoveryAndReportsItsArrivalAndRemoval) {
    const Result result = RunOnScenario("at 2 unplug\n", "--connect --seconds 4");
    EXPECT_EQ(result.status, 0) << result.output;
    const auto arrival = result.output.find("WM_DEVICECHANGE DBT_DEVICEARRIVAL\n");
    const auto connected = result.output.find("WM_RASDIAL_EVENT RASCS_Connected 0\n");
    const auto removal = result.output.find("WM_DEVICECHANGE DBT_DEVICEREMOVECOMPLETE\n");
    ASSERT_NE(arrival, std::string::npos) << result.output;
    ASSERT_NE(connected, std::string::npos) << result.output;
    ASSERT_NE(removal, std::string::npos) << result.output;
    EXPECT_LT(arrival, connected);
    EXPECT_LT(connected, removal);
    // The dropped connection is reported once.
    const auto disconnected = result.output.find("WM_RASDIAL_EVENT RASCS_Disconnected 0\n");
    ASSERT_NE(disconnected, std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("WM_RASDIAL_EVENT RASCS_Disconnected", disconnected + 1),
              std::string::npos);
}

TEST(Cli, BadArgumentsAndPortsGetOneClearLineAndAFailureStatus) {
    struct Case {
        const char* arguments;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"--bogus", 2, "qp715-cli: unknown argument '--bogus' (see qp715-cli --help)\n"},
        {"--port /dev/no-such-modem --seconds 1", 1,
         "qp715-cli: cannot open the modem port /dev/no-such-modem\n"},
        {"--simulate=/no/such/scenario", 2, "qp715-cli: /no/such/scenario: cannot read"},
        // This machine has no USB modem for discovery to find.
        {"--seconds 1", 1, "qp715-cli: No Modem Found!!\n"},
    };
    for (const Case& c : cases) {
        const Result result = RunCli(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments;
        EXPECT_EQ(result.output.rfind(c.says, 0), 0u) << c.arguments << ": " << result.output;
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    }
}

TEST(Cli, AFailedDialSaysWhyInWords) {
    const Result result = RunOnScenario("dial fail 5 691\n", "--connect --seconds 3");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("WM_RASDIAL_EVENT RASCS_Authenticate 691\n"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("qp715-cli: The user name or password"), std::string::npos)
        << result.output;
}

TEST(Cli, EndingWhileADialIsStillUnderWayIsClean) {
    // The network never answers the dial: the run ends while the dial's own thread waits.
    const std::string scenario = ScenarioFile("reply ATD*99# => \\r\\nRINGING\\r\\n\n");
    std::vector<std::future<Result>> runs;
    for (int i = 0; i < 4; ++i) {
        runs.push_back(std::async(std::launch::async, [&, i] {
            return RunCli("--simulate=" + scenario + " --connect --seconds 2 --profile " +
                          ProfileName() + "-" + std::to_string(i));
        }));
    }
    for (auto& run : runs) {
        const Result result = run.get();
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_NE(result.output.find("RASCS_ConnectDevice"), std::string::npos) << result.output;
    }
}

TEST(Cli, CtrlCEndsTheRunCleanly) {
    CChildProcess cli({QP715_CLI, "--simulate", "--profile", ProfileName()});
    const std::string output = cli.ReadUntil("MODEM_EVENT_PASSWORD");
    ASSERT_NE(output.find("MODEM_EVENT_PASSWORD"), std::string::npos) << output;
    EXPECT_EQ(cli.End(SIGINT), 0);
}

TEST(Cli, UsesAnEls62SimRunningInAnotherTerminalAndItsAnnouncementEndsWithIt) {
    CTempFolder runtime;
    ::chmod(runtime.Path().c_str(), 0700);  // a session's runtime folder is the user's alone
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    CChildProcess simulator({ELS62_SIM});
    const std::string ports = simulator.ReadUntil("\n");
    const std::string atPort = ports.substr(0, ports.find('\n'));
    ASSERT_FALSE(atPort.empty());
    ASSERT_EQ(sim::RunningSimulators().size(), 1u);

    const Result result = RunCli("--simulate --seconds 3 --profile " + ProfileName());
    EXPECT_NE(result.output.find("using the running els62-sim on " + atPort), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("MODEM_EVENT_APN "), std::string::npos) << result.output;

    EXPECT_EQ(simulator.End(SIGTERM), 0);
    EXPECT_TRUE(sim::RunningSimulators().empty());
}

// A run killed during a call on an els62-sim of another terminal lets go of the data port as
// any killed program does: the next run connects again, with no replug in between.
TEST(Cli, AfterARunKilledDuringACallTheNextOneConnectsAgain) {
    CTempFolder runtime;
    ::chmod(runtime.Path().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    CChildProcess simulator({ELS62_SIM});
    simulator.ReadUntil("\n");
    ASSERT_EQ(sim::RunningSimulators().size(), 1u);
    const std::string connected = "WM_RASDIAL_EVENT RASCS_Connected 0\n";
    {
        CChildProcess killed({QP715_CLI, "--simulate", "--connect", "--profile", ProfileName()});
        ASSERT_NE(killed.ReadUntil(connected).find(connected), std::string::npos);
        killed.End(SIGKILL);
    }
    const Result next = RunCli("--simulate --connect --seconds 3 --profile " + ProfileName());
    EXPECT_NE(next.output.find(connected), std::string::npos) << next.output;
    EXPECT_EQ(simulator.End(SIGTERM), 0);
}

TEST(Cli, AKeyringThatNeverAnswersHoldsUpNeitherTheDialogueNorCtrlC) {
    // A first run finds the APN and keeps it as working for this SIM; the next one needs the
    // keyring for its password.
    const Result first = RunCli("--simulate --seconds 3 --profile " + ProfileName());
    ASSERT_NE(first.output.find("MODEM_EVENT_PASSWORD"), std::string::npos) << first.output;
    CSilentKeyring keyring;
    ASSERT_TRUE(keyring.Ready());
    CChildProcess cli({QP715_CLI, "--simulate", "--profile", ProfileName()});
    const std::string output = cli.ReadUntil("MODEM_EVENT_OPERATOR");
    ASSERT_NE(output.find("MODEM_EVENT_OPERATOR"), std::string::npos) << output;
    ASSERT_TRUE(keyring.WaitUntilAsked());
    // Far below the keyring's own bound.
    EXPECT_EQ(cli.EndWithin(SIGINT, std::chrono::seconds(10)), std::optional<int>(0));
}

TEST(Cli, WithoutAKeyringItSaysOnceThatThePasswordIsKeptForThisRun) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qp715-bus", 1);
    // The start's reading and the found APN's save both fail: the user is told once.
    CChildProcess cli(
        {"/bin/sh", "-c",
         std::string("exec ") + QP715_CLI + " --simulate --profile " + ProfileName() + " 2>&1"});
    const std::string output = cli.ReadUntil("MODEM_EVENT_PASSWORD");
    EXPECT_EQ(cli.End(SIGINT), 0);
    const std::string line =
        "qp715-cli: No keyring answered: the APN password is kept for this run only.\n";
    const auto told = output.find(line);
    ASSERT_NE(told, std::string::npos) << output;
    EXPECT_EQ(output.find(line, told + 1), std::string::npos) << output;
}
