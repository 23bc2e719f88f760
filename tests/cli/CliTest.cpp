#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "base/posix/UniqueFd.h"
#include "modem/ModemEvents.h"
#include "sim/SimulatorRegistry.h"
#include "tests/cli/CliRun.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "tests/support/SilentKeyring.h"
#include "tests/support/TestPaths.h"
#include "ui/cli/CliOptions.h"
#include "ui/cli/EventLine.h"
#include "ui/cli/PinInput.h"

namespace {

// A terminal as a user has one: a pseudo-terminal in its usual settings (lines, echo). The test
// types on its far side and sees there what the terminal shows.
class CTerminal {
  public:
    CTerminal() {
        m_master.Reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        char name[128] = {};
        if (m_master.Valid() && ::grantpt(m_master.Get()) == 0 && ::unlockpt(m_master.Get()) == 0 &&
            ::ptsname_r(m_master.Get(), name, sizeof name) == 0) {
            m_slave.Reset(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
        }
    }
    // The terminal's own side, for the program's standard input and error.
    int Slave() const { return m_slave.Get(); }
    void Type(const std::string& keys) {
        EXPECT_EQ(::write(m_master.Get(), keys.data(), keys.size()),
                  static_cast<ssize_t>(keys.size()));
    }
    // What it has shown until the text appeared there (or a generous bound passed).
    const std::string& ShownUntil(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (m_shown.find(text) == std::string::npos &&
               Show(std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count())) {
        }
        return m_shown;
    }
    // Everything shown so far.
    const std::string& Shown() {
        while (Show(0)) {
        }
        return m_shown;
    }
    bool Echoes() const {
        termios settings{};
        return ::tcgetattr(m_slave.Get(), &settings) == 0 && (settings.c_lflag & ECHO) != 0;
    }

  private:
    bool Show(long waitMs) {
        pollfd readable = {m_master.Get(), POLLIN, 0};
        char buffer[256];
        if (waitMs < 0 || ::poll(&readable, 1, static_cast<int>(waitMs)) <= 0) {
            return false;
        }
        const ssize_t got = ::read(m_master.Get(), buffer, sizeof buffer);
        if (got <= 0) {
            return false;
        }
        m_shown.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    CUniqueFd m_master;
    CUniqueFd m_slave;
    std::string m_shown;
};

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Standard input is the terminal while it lives, as when qp715-cli runs in it.
class CInputFrom {
  public:
    explicit CInputFrom(int terminal) : m_before(::dup(STDIN_FILENO)) {
        ::dup2(terminal, STDIN_FILENO);
    }
    ~CInputFrom() { ::dup2(m_before.Get(), STDIN_FILENO); }
    CInputFrom(const CInputFrom&) = delete;
    CInputFrom& operator=(const CInputFrom&) = delete;

  private:
    CUniqueFd m_before;
};

// Where a PIN prompt writes, and a user who types the next keys the moment a prompt shows there
// (before the program has done anything else); it notes whether the terminal echoed then.
class CQuickTypist : public std::stringbuf {
  public:
    CQuickTypist(CTerminal& terminal, std::vector<std::string> keys)
        : m_terminal(terminal), m_keys(std::move(keys)) {}
    std::vector<bool> echoAtPrompt;

  protected:
    int sync() override {
        while (echoAtPrompt.size() < Count(str(), kPinPrompt) && !m_keys.empty()) {
            echoAtPrompt.push_back(m_terminal.Echoes());
            m_terminal.Type(m_keys.front());
            m_keys.erase(m_keys.begin());
        }
        return 0;
    }

  private:
    static constexpr const char* kPinPrompt = "qp715-cli: PIN for the SIM: ";
    CTerminal& m_terminal;
    std::vector<std::string> m_keys;
};

}  // namespace

// Keys pressed the moment the prompt shows are never echoed: the echo is off before the prompt
// appears; keys pressed before it are thrown away, never taken for the PIN.
TEST(PinPrompt, KeysTypedAsSoonAsThePromptShowsAreNeverEchoed) {
    CTerminal terminal;
    ASSERT_TRUE(terminal.Echoes());
    const CInputFrom input(terminal.Slave());
    terminal.Type("1111\n");  // before any prompt: shown, as the echo is still on
    ASSERT_NE(terminal.ShownUntil("1111\r\n").find("1111\r\n"), std::string::npos);
    CQuickTypist typist(terminal, {"24\n", "2468\n"});
    std::ostream prompt(&typist);
    CPinPrompt pin;
    auto asked = std::async(std::launch::async, [&] { return pin.Ask(prompt); });
    if (asked.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        pin.Interrupt();  // the keys were lost: end the prompt to fail the test
    }
    EXPECT_EQ(asked.get(), std::optional<std::string>("2468"));
    EXPECT_EQ(typist.echoAtPrompt, (std::vector<bool>{false, false}));
    const std::string shown = terminal.Shown();
    EXPECT_EQ(shown, "1111\r\n");
    EXPECT_EQ(typist.str(),
              "qp715-cli: PIN for the SIM: \nqp715-cli: a PIN is 4 to 8 digits\n"
              "qp715-cli: PIN for the SIM: \n");
    EXPECT_TRUE(terminal.Echoes());
}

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
    EXPECT_EQ(ParseCliOptions({"--pin-file", "-"}).options->pinFile, "-");
    EXPECT_EQ(ParseCliOptions({"--pin-file=/run/pin"}).options->pinFile, "/run/pin");
    EXPECT_EQ(parsed.options->form, CliForm::Readable);
    EXPECT_FALSE(parsed.options->status);
    const auto status = ParseCliOptions({"status", "--json", "--simulate"});
    ASSERT_TRUE(status.options) << status.error;
    EXPECT_TRUE(status.options->status);
    EXPECT_EQ(status.options->form, CliForm::Json);
    EXPECT_EQ(ParseCliOptions({"--events"}).options->form, CliForm::Events);

    const std::vector<std::vector<std::string>> bad = {{"--frobnicate"},
                                                       {"--port"},
                                                       {"--port="},
                                                       {"--seconds", "x"},
                                                       {"--seconds=-1"},
                                                       {"--port", "/dev/x", "--simulate"},
                                                       {"--seconds", "5s"},
                                                       {"--pin", "12a4"},
                                                       {"--pin", "1\"\r\nAT"},
                                                       {"--pin", "123"},
                                                       {"--dialer=pppd"},
                                                       {"--simulate", "--dialer", "sim"},
                                                       {"--pin-file"},
                                                       {"--pin", "1234", "--pin-file", "-"},
                                                       {"--json", "--events"},
                                                       {"status", "--events"},
                                                       {"--simulate", "status"}};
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
        // A tick of the connection monitor: a line per figure, each under its own name.
        {WindowMessage(ConnectionStatistics{.bytesSent = 4294967296,
                                            .bytesReceived = 5000000000,
                                            .durationSeconds = 360000,
                                            .sendSpeed = 48000,
                                            .recvSpeed = 96000}),
         "MODEM_EVENT_SEND_BYTES 4294967296\nMODEM_EVENT_RECV_BYTES 5000000000\n"
         "MODEM_EVENT_DURATION 360000\nMODEM_EVENT_SEND_SPEED 48000\nMODEM_EVENT_RECV_SPEED 96000"},
        {{WM_MODEM_EVENT, MODEM_EVENT_OPERATOR, 0, "\"Telekom.de\""},
         "MODEM_EVENT_OPERATOR \"Telekom.de\""},
        {{WM_MODEM_EVENT, MODEM_EVENT_APN, 0, std::nullopt}, "MODEM_EVENT_APN"},
        {{WM_MODEM_EVENT, MODEM_EVENT_PASSWORD, 0, "secret"}, "MODEM_EVENT_PASSWORD <hidden>"},
        {{WM_MODEM_EVENT, MODEM_EVENT_PASSWORD, 0, ""}, "MODEM_EVENT_PASSWORD"},
        {{WM_MODEM_EVENT, MODEM_EVENT_MANUFACTURER, 0, "a\x01z"}, "MODEM_EVENT_MANUFACTURER a?z"},
        // Nothing from the module reaches the terminal as a control: C1 controls raw and in
        // UTF-8 (CSI among them), a bidirectional override, a NUL.
        {{WM_MODEM_EVENT, MODEM_EVENT_OPERATOR, 0,
          "\"A\x9B"
          "31mB\x1B[2J\""},
         "MODEM_EVENT_OPERATOR \"A?31mB?[2J\""},
        {{WM_MODEM_EVENT, MODEM_EVENT_OPERATOR, 0,
          "\"A\xC2\x9B"
          "31mB\xE2\x80\xAE"
          "C\xE2\x81\xA6\""},
         "MODEM_EVENT_OPERATOR \"A?31mB?C?\""},
        {{WM_MODEM_EVENT, MODEM_EVENT_MODEL, 0, std::string("EL\0S62", 6)},
         "MODEM_EVENT_MODEL EL?S62"},
        {{WM_MODEM_EVENT, MODEM_EVENT_OPERATOR, 0, "\"Bouygues T\xE9l\xE9\x63om\""},
         "MODEM_EVENT_OPERATOR \"Bouygues T\xC3\xA9l\xC3\xA9\x63om\""},
        {{WM_MODEM_EVENT, MODEM_EVENT_NO_SIM, 0, {}}, "MODEM_EVENT_NO_SIM"},
        {{WM_RASDIAL_EVENT, 0x2000, 0, {}}, "WM_RASDIAL_EVENT RASCS_Connected 0"},
        {{WM_RASDIAL_EVENT, 2, 651, {}}, "WM_RASDIAL_EVENT RASCS_ConnectDevice 651"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatEventLine(c.message), c.line);
    }
}

// The whole dialogue in words for a person, and by the events' names for the scripts written for
// earlier versions; the password itself in neither.
TEST_F(Cli, ShowsTheWholeDialogueOfANewSimOnTheSimulator) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string last;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"words",
         {},
         "Password: set\n",
         {"Manufacturer: Cinterion\n", "Model: ELS62-E\n", "IMEI: 351234567890123\n",
          "SIM: ready (ICCID 89490200001234567890)\n", "Network: LTE on Telekom.de\n",
          "Signal: 4 of 5 bars (Good, 80 %)\n",
          "APN: internet.t-d1.de\nUser name: none\nPassword: set\n"}},
        {"events",
         {"--events"},
         "MODEM_EVENT_PASSWORD <hidden>\n",
         {"MODEM_EVENT_MANUFACTURER Cinterion\n", "MODEM_EVENT_MODEL ELS62-E\n",
          "MODEM_EVENT_ICCID 89490200001234567890\n", "MODEM_EVENT_OPERATOR \"Telekom.de\"\n",
          "MODEM_EVENT_NETWORK_TYPE 3\n", "MODEM_EVENT_SIGNAL_LEVEL 4\n",
          "MODEM_EVENT_APN internet.t-d1.de\nMODEM_EVENT_USER_NAME\nMODEM_EVENT_PASSWORD "
          "<hidden>\n"}},
    };
    for (const Case& c : cases) {
        // A profile of each run's own: the APN is searched for anew, after the network is known.
        std::vector<std::string> arguments = {"--simulate", "--profile",
                                              ProfileName() + "-" + c.name};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Result result = RunCliUntil(arguments, c.last);
        EXPECT_EQ(result.status, 0) << result.output;
        for (const std::string& line : c.lines) {
            EXPECT_NE(result.output.find(line), std::string::npos) << line << result.output;
        }
        EXPECT_EQ(result.output.find("t-d1\n"), std::string::npos);  // the password itself
    }
}

// What the module writes reaches the terminal without a control character in every form: a raw
// CSI would start an escape sequence there, and a NUL is shown, not taken for the text's end. A
// program reading the JSON still gets the text itself.
TEST_F(Cli, ModuleTextsReachTheTerminalWithoutControls) {
    const std::string scenario =
        "reply AT+COPS? => \\r\\n+COPS: 0,0,\"A\\x9B"
        "31mB\\x1B[2J\\0Z\",7\\r\\n\\r\\nOK\\r\\n\n";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "Network: LTE on A?31mB?[2J?Z\n"},
        {{"--events"}, "MODEM_EVENT_OPERATOR \"A?31mB?[2J?Z\"\n"},
        {{"--json"}, "\"operator\":\"A\\u009b31mB\\u001b[2J\\u0000Z\"}\n"},
    };
    for (const auto& [arguments, shown] : cases) {
        const Result result = RunOnScenarioUntil(scenario, arguments, shown);
        EXPECT_NE(result.output.find(shown), std::string::npos) << result.output;
        for (const char control : {'\x9B', '\x1B', '\0'}) {
            EXPECT_EQ(result.output.find(control), std::string::npos) << result.output;
        }
    }
}

TEST_F(Cli, AskedForThePinItStartsAgainWithTheOneGiven) {
    const Result result = RunOnScenarioUntil("sim pin 2468\n", {"--pin", "2468"}, "Password:");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("SIM: PIN required (3 attempts left)\n"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("SIM: ready (ICCID 89490200001234567890)\n"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Password: set\n"), std::string::npos) << result.output;
}

// A PIN typed on the terminal never shows there, nor on the command line; the terminal is as
// before afterwards, also when the run is ended at the prompt.
TEST_F(Cli, ThePinIsAskedForOnTheTerminalWithoutShowingIt) {
    const std::string scenario = ScenarioFile("sim pin 2468\n");
    const std::string prompt = "qp715-cli: PIN for the SIM: ";
    {
        CTerminal terminal;
        ASSERT_TRUE(terminal.Echoes());
        CChildProcess cli({QP715_CLI, "--simulate=" + scenario, "--profile", ProfileName()}, {},
                          CChildProcess::Errors::OnInput, terminal.Slave());
        ASSERT_NE(terminal.ShownUntil(prompt).find(prompt), std::string::npos) << terminal.Shown();
        EXPECT_FALSE(terminal.Echoes());
        // Not a PIN: asked again, and nothing goes to the SIM.
        terminal.Type("24\n");
        const std::string again = "a PIN is 4 to 8 digits\r\n" + prompt;
        ASSERT_NE(terminal.ShownUntil(again).find(again), std::string::npos) << terminal.Shown();
        terminal.Type("2468\n");
        const std::string& output = cli.ReadUntil("Password:");
        EXPECT_NE(output.find("Password: set"), std::string::npos) << output;
        EXPECT_EQ(Count(output, "SIM: PIN required"), 1u) << output;
        EXPECT_EQ(cli.End(SIGINT), 0);
        const std::string shown = terminal.Shown();
        EXPECT_EQ(shown.find("24"), std::string::npos) << shown;
        EXPECT_TRUE(terminal.Echoes());
    }
    {
        CTerminal terminal;
        CChildProcess cli({QP715_CLI, "--simulate=" + scenario, "--profile", ProfileName()}, {},
                          CChildProcess::Errors::OnInput, terminal.Slave());
        ASSERT_NE(terminal.ShownUntil(prompt).find(prompt), std::string::npos) << terminal.Shown();
        EXPECT_EQ(cli.End(SIGINT), 0);
        EXPECT_TRUE(terminal.Echoes());
    }
}

// Scripts give the PIN in a file or on standard input; on the command line it comes with a
// warning; without any and without a terminal the run says what it needs.
TEST_F(Cli, ThePinComesFromAFileOrStandardInputAndTheCommandLineWarns) {
    CTempFolder folder;
    const std::string scenario = ScenarioFile("sim pin 2468\n");
    std::ofstream(folder.Path() / "pin") << "2468\n";
    std::ofstream(folder.Path() / "not-a-pin") << "24 68\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string input;  // standard input, a pipe
        int status;
        std::vector<std::string> says;  // in this order
    };
    const std::string unlocked = "Password: set";
    const Case cases[] = {
        {{"--pin-file", (folder.Path() / "pin").string()}, "", 0, {unlocked}},
        {{"--pin-file=-"}, "2468\n", 0, {unlocked}},
        {{"--pin", "2468"},
         "",
         0,
         {"qp715-cli: warning: every user of this machine can read the PIN on the command line",
          unlocked}},
        {{"--pin-file", (folder.Path() / "not-a-pin").string()},
         "",
         2,
         {"not-a-pin does not hold a PIN: 4 to 8 digits on the first line"}},
        {{"--pin-file", (folder.Path() / "none").string()}, "", 2, {"cannot read the PIN file"}},
        {{}, "", 0, {"qp715-cli: the SIM needs a PIN (use --pin-file, or run on a terminal)"}},
    };
    for (const Case& c : cases) {
        int input[2];
        ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
        std::vector<std::string> arguments = {QP715_CLI, "--simulate=" + scenario, "--profile",
                                              ProfileName()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        CChildProcess cli(arguments, {}, CChildProcess::Errors::WithOutput, input[0]);
        ::close(input[0]);
        EXPECT_EQ(::write(input[1], c.input.data(), c.input.size()),
                  static_cast<ssize_t>(c.input.size()));
        ::close(input[1]);
        std::size_t at = 0;
        for (const std::string& text : c.says) {
            at = cli.ReadUntil(text, at).find(text, at);
            ASSERT_NE(at, std::string::npos) << text << "\n" << cli.ReadUntil(text);
        }
        EXPECT_EQ(c.status == 0 ? cli.End(SIGINT) : cli.Wait(), c.status) << cli.ReadToEnd();
    }
}

TEST_F(Cli, NoSimEndsTheRunWithItsOwnStatus) {
    const Result result =
        RunCli({"--simulate=" + ScenarioFile("sim absent\n"), "--profile", ProfileName()});
    EXPECT_EQ(result.status, 3) << result.output;
    EXPECT_NE(result.output.find("SIM: missing\n"), std::string::npos) << result.output;
}

// Two simulators in turn, as two sticks: the first is found at the start, and taken away while
// connected; the second arrives later.
TEST_F(Cli, FindsTheSimulatorThroughDiscoveryAndReportsItsArrivalAndRemoval) {
    CTempFolder runtime;
    ::chmod(runtime.Path().c_str(), 0700);  // a session's runtime folder is the user's alone
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    const auto plugIn = [] {
        auto simulator = std::make_unique<CChildProcess>(std::vector<std::string>{ELS62_SIM});
        EXPECT_NE(simulator->ReadUntil("\n").find('\n'), std::string::npos);  // announced
        return simulator;
    };
    auto first = plugIn();
    CChildProcess cli = StartCli({"--simulate", "--connect", "--profile", ProfileName()});
    const std::string connected = "Connection: connected\n";
    const std::string removal = "Modem: removed\n";
    const std::string arrival = "Modem: plugged in\n";
    const std::string disconnected = "Connection: disconnected\n";
    // Waits for the text (after the position from); false when it did not come.
    const auto waitFor = [&](const std::string& text, std::size_t from = 0) {
        const bool came = cli.ReadUntil(text, from).find(text, from) != std::string::npos;
        EXPECT_TRUE(came) << text << " did not come:\n" << cli.ReadUntil(text, from);
        return came;
    };
    ASSERT_TRUE(waitFor(connected));
    EXPECT_EQ(first->End(SIGTERM), 0);
    ASSERT_TRUE(waitFor(removal));
    // Its end is told on its own time, before or after the removal; the next stick comes after.
    ASSERT_TRUE(waitFor(disconnected));
    auto second = plugIn();
    ASSERT_TRUE(waitFor(arrival));
    ASSERT_TRUE(waitFor(connected, cli.ReadUntil(arrival).find(arrival)));
    EXPECT_EQ(cli.End(SIGINT), 0);
    const std::string output = cli.ReadToEnd();

    // Each connection ends once: the first with its modem, the second at the end of the run.
    EXPECT_LT(output.find(connected), output.find(removal)) << output;
    EXPECT_EQ(Count(output, disconnected), 2u) << output;
    EXPECT_EQ(Count(output, removal), 1u) << output;
    EXPECT_EQ(Count(output, arrival), 1u) << output;
}

TEST_F(Cli, BadArgumentsAndPortsGetOneClearLineAndAFailureStatus) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{"--bogus"}, 2, "qp715-cli: unknown argument '--bogus' (see qp715-cli --help)\n"},
        {{"--port", "/dev/no-such-modem"},
         1,
         "qp715-cli: cannot open the modem port /dev/no-such-modem\n"},
        {{"--simulate=/no/such/scenario"}, 2, "qp715-cli: /no/such/scenario: cannot read"},
        // The name becomes a file name: nothing that leads out of the settings' folder.
        {{"--simulate", "--profile", "../x"},
         2,
         "qp715-cli: a profile name is 1 to 128 letters, digits, '-', '_' and '.', not starting "
         "with '.'\n"},
        // This machine has no USB modem for discovery to find.
        {{}, 1, "qp715-cli: No Modem Found!!\n"},
    };
    for (const Case& c : cases) {
        const Result result = RunCli(c.arguments);
        EXPECT_EQ(result.status, c.status) << testing::PrintToString(c.arguments);
        EXPECT_EQ(result.output.rfind(c.says, 0), 0u) << result.output;
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    }
}

TEST_F(Cli, AFailedDialSaysWhyInWords) {
    const Result result = RunOnScenarioUntil("dial fail 5 691\n", {"--connect"},
                                             "qp715-cli: The user name or password");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("Connection: failed (error 691)\n"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("qp715-cli: The user name or password"), std::string::npos)
        << result.output;
}

TEST_F(Cli, EndingWhileADialIsStillUnderWayIsClean) {
    // The network never answers the dial: the run ends while the dial's own thread waits.
    const std::string scenario = ScenarioFile("reply ATD*99# => \\r\\nRINGING\\r\\n\n");
    std::vector<std::future<Result>> runs;
    for (int i = 0; i < 4; ++i) {
        runs.push_back(std::async(std::launch::async, [&, i] {
            return RunCliUntil({"--simulate=" + scenario, "--connect", "--profile",
                                ProfileName() + "-" + std::to_string(i)},
                               "Connection: connecting");
        }));
    }
    for (auto& run : runs) {
        const Result result = run.get();
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_NE(result.output.find("Connection: connecting\n"), std::string::npos)
            << result.output;
    }
}

TEST_F(Cli, CtrlCEndsTheRunCleanly) {
    CChildProcess cli({QP715_CLI, "--simulate", "--profile", ProfileName()});
    const std::string output = cli.ReadUntil("Password:");
    ASSERT_NE(output.find("Password:"), std::string::npos) << output;
    EXPECT_EQ(cli.End(SIGINT), 0);
}

TEST_F(Cli, UsesAnEls62SimRunningInAnotherTerminalAndItsAnnouncementEndsWithIt) {
    CTempFolder runtime;
    ::chmod(runtime.Path().c_str(), 0700);  // a session's runtime folder is the user's alone
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    CChildProcess simulator({ELS62_SIM});
    const std::string ports = simulator.ReadUntil("\n");
    const std::string atPort = ports.substr(0, ports.find('\n'));
    ASSERT_FALSE(atPort.empty());
    ASSERT_EQ(sim::RunningSimulators().size(), 1u);

    const Result result = RunCliUntil({"--simulate", "--profile", ProfileName()}, "APN: ");
    EXPECT_NE(result.output.find("using the running els62-sim on " + atPort), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("APN: internet.t-d1.de\n"), std::string::npos) << result.output;

    EXPECT_EQ(simulator.End(SIGTERM), 0);
    EXPECT_TRUE(sim::RunningSimulators().empty());
}

// A run killed during a call on an els62-sim of another terminal lets go of the data port as
// any killed program does: the next run connects again, with no replug in between.
TEST_F(Cli, AfterARunKilledDuringACallTheNextOneConnectsAgain) {
    CTempFolder runtime;
    ::chmod(runtime.Path().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    CChildProcess simulator({ELS62_SIM});
    simulator.ReadUntil("\n");
    ASSERT_EQ(sim::RunningSimulators().size(), 1u);
    const std::string connected = "Connection: connected\n";
    {
        CChildProcess killed({QP715_CLI, "--simulate", "--connect", "--profile", ProfileName()});
        ASSERT_NE(killed.ReadUntil(connected).find(connected), std::string::npos);
        killed.End(SIGKILL);
    }
    const Result next =
        RunCliUntil({"--simulate", "--connect", "--profile", ProfileName()}, connected);
    EXPECT_NE(next.output.find(connected), std::string::npos) << next.output;
    EXPECT_EQ(simulator.End(SIGTERM), 0);
}

TEST_F(Cli, AKeyringThatNeverAnswersHoldsUpNeitherTheDialogueNorCtrlC) {
    // A first run finds the APN and keeps it as working for this SIM; the next one needs the
    // keyring for its password.
    const Result first = RunCliUntil({"--simulate", "--profile", ProfileName()}, "Password:");
    ASSERT_NE(first.output.find("Password:"), std::string::npos) << first.output;
    CSilentKeyring keyring;
    ASSERT_TRUE(keyring.Ready());
    CChildProcess cli = StartCli({"--simulate", "--events", "--profile", ProfileName()});
    ASSERT_TRUE(keyring.WaitUntilAsked());
    // The modem's reports come while the keyring still has not answered (it tells the user when
    // its bound has passed); only the settings wait for the password.
    for (const char* report :
         {"MODEM_EVENT_OPERATOR", "MODEM_EVENT_NETWORK_TYPE", "MODEM_EVENT_SIGNAL_LEVEL"}) {
        const std::string& output = cli.ReadUntil(report);
        ASSERT_NE(output.find(report), std::string::npos) << output;
        EXPECT_EQ(output.find("No keyring answered"), std::string::npos) << output;
        EXPECT_EQ(output.find("MODEM_EVENT_APN"), std::string::npos) << output;
    }
    // Far below the keyring's own bound.
    EXPECT_EQ(cli.EndWithin(SIGINT, std::chrono::seconds(10)), std::optional<int>(0));
}

TEST_F(Cli, WithoutAKeyringItSaysOnceThatThePasswordIsKeptForThisRun) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qp715-bus", 1);
    // The start's reading and the found APN's save both fail: the user is told once.
    CChildProcess cli = StartCli({"--simulate", "--profile", ProfileName()});
    const std::string output = cli.ReadUntil("Password:");
    EXPECT_EQ(cli.End(SIGINT), 0);
    const std::string line =
        "qp715-cli: No keyring answered: the APN password is kept for this run only.\n";
    const auto told = output.find(line);
    ASSERT_NE(told, std::string::npos) << output;
    EXPECT_EQ(output.find(line, told + 1), std::string::npos) << output;
}
