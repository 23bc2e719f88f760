#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "base/posix/UniqueFd.h"
#include "dialup/RasErrors.h"
#include "dialup/pppd/PppdConfig.h"
#include "dialup/pppd/PppdProgress.h"
#include "dialup/pppd/PppdRas.h"
#include "sim/PseudoTerminal.h"
#include "tests/support/Eventually.h"
#include "tests/support/Files.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

RasEntry TheEntry() {
    RasEntry entry;
    entry.options = 0x2210;
    entry.options2 = 4;
    entry.localPhoneNumber = "*99#";
    entry.netProtocols = 0xC;
    entry.framingProtocol = 1;
    entry.idleDisconnectSeconds = 0xFFFFFFFF;
    entry.deviceType = "modem";
    entry.deviceName = "Cinterion ELS62 USB Modem";
    return entry;
}

fs::perms Mode(const fs::path& file) {
    return fs::status(file).permissions();
}

// What pppd 2.4.9 writes to its log for a dial through a USB modem, as recorded.
constexpr const char* kRecordedLog[] = {
    ("Script /usr/sbin/chat -v -f /home/u/.config/qp715-manager/QP-715.chat finished (pid 4242), "
     "status = 0x0"),
    "Serial connection established.",
    "using channel 7",
    "Using interface ppp0",
    "Connect: ppp0 <--> /dev/ttyACM1",
    "PAP authentication succeeded",
    "local  IP address 10.153.74.21",
    "remote IP address 10.64.64.64",
    "primary   DNS address 193.189.244.225",
    "secondary DNS address 193.189.244.206",
    "Script /etc/ppp/ip-up started (pid 4250)",
};

// Options that pppd takes only from root or from a root-owned file: those marked OPT_PRIV in
// pppd 2.4.9's option tables (Debian 12).
constexpr const char* kPrivilegedOptions =
    "noauth name enable-session privgroup allow-ip allow-number replacedefaultroute domain "
    "linkname ifname defaultroute-metric ip-up-script ip-down-script plugin nolock";

// Collects what the notifier reports; the notifier is a plain function, so it reports here.
std::mutex g_reportsMutex;
std::vector<std::pair<unsigned, unsigned>> g_reports;
void Collect(unsigned, unsigned state, unsigned error) {
    std::lock_guard lock(g_reportsMutex);
    g_reports.emplace_back(state, error);
}
std::vector<std::pair<unsigned, unsigned>> Reports() {
    std::lock_guard lock(g_reportsMutex);
    return g_reports;
}

class PppdTest : public ::testing::Test {
  protected:
    // A stand-in for pppd (the kernel here has no PPP), started for a member of dip: like pppd
    // it refuses privileged options on its command line and in the files named with "file"
    // (the peers file named with "call" is root's), and keeps its process id in the pid file of
    // the installed peers file's link name while it runs. It keeps its arguments, its process id
    // and the password it reads from descriptor 3, writes the recorded log (and a line of its
    // own) to its standard error and then either waits to be hung up or exits with the given
    // status. Asked to end (SIGTERM), it notes that in "ended" (or, when it does not end when
    // asked, ignores it); SIGUSR1 adds a line to "answers".
    std::string FakePppd(int exitStatus, int logLines, const std::string& lastLine = "",
                         bool endsWhenAsked = true) {
        const fs::path script = folder / "pppd";
        std::string text = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (folder / "args").string() +
                           "'\necho $$ > '" + (folder / "pid").string() + "'\necho $$ > '" +
                           PidFile().string() + "'\ntrap \"rm -f '" + PidFile().string() +
                           "'\" EXIT\ntrap 'echo alive >> \"" + (folder / "answers").string() +
                           "\"' USR1\n" +
                           "files=; take=\nfor a in \"$@\"; do\n"
                           "  [ -n \"$take\" ] && files=\"$files $a\"; take=\n"
                           "  [ \"$a\" = file ] && take=1\n"
                           "  for p in " +
                           kPrivilegedOptions +
                           "; do\n"
                           "    if [ \"$a\" = $p ] || grep -qx \"$p.*\" $files /dev/null; then\n"
                           "      echo \"pppd: using the $p option requires root privilege\" >&2\n"
                           "      exit 2\n    fi\n  done\ndone\n"
                           "cat <&3 > '" +
                           (folder / "password").string() + "'\n";
        for (int i = 0; i < logLines; ++i) {
            text += std::string("echo '") + kRecordedLog[i] + "' >&2\n";
        }
        text += "echo '" + lastLine + "' >&2\n";
        const std::string onTerm =
            endsWhenAsked
                ? "trap 'echo TERM >> \"" + (folder / "ended").string() + "\"; exit 5' TERM\n"
                : "trap '' TERM\n";
        text += exitStatus < 0 ? onTerm + "while true; do sleep 0.05; done\n"
                               : "exit " + std::to_string(exitStatus) + "\n";
        std::ofstream(script) << text;
        fs::permissions(script, fs::perms::owner_all);
        return script.string();
    }

    // A peers file as installed, with what pppd takes from a privileged file only.
    fs::path InstalledPeers() {
        const fs::path peers = folder / "qp715-manager";
        fs::copy_file(QP715_SOURCE_DIR "/resources/ppp/qp715-manager", peers,
                      fs::copy_options::overwrite_existing);
        return peers;
    }

    // The backend with this pppd, the modem on /dev/ttyACM1 and the peers file installed; pppd's
    // pid files are in the test's folder.
    std::unique_ptr<CPppdRas> InstalledRas(const std::string& pppd,
                                           std::chrono::milliseconds endBound = kPppdEndBound) {
        return std::make_unique<CPppdRas>(
            folder, [](const std::string&) { return "/dev/ttyACM1"; }, pppd, InstalledPeers(),
            folder, endBound);
    }

    // The installed backend with this pppd, its entry written and a dial started with the user
    // name "web" and this password; the reports collected afresh.
    std::unique_ptr<CPppdRas> Dialling(const std::string& pppd, std::atomic<HRASCONN>* handle,
                                       const std::string& password = "pw",
                                       std::chrono::milliseconds endBound = kPppdEndBound) {
        g_reports.clear();
        auto ras = InstalledRas(pppd, endBound);
        EXPECT_EQ(ras->SetEntryProperties("QP-715", TheEntry()), 0u);
        EXPECT_EQ(ras->Dial({"QP-715", "", "", "web", password, ""}, Collect, handle), 0u);
        return ras;
    }

    // The pid file that pppd writes for the link name of the installed peers file.
    fs::path PidFile() const { return folder / "ppp-qp715-manager.pid"; }

    // True when the stand-in pppd still answers SIGUSR1. Two answers in a row show that no
    // SIGTERM was pending at the first (its trap would have ended the stand-in right after it).
    bool StillAnswers(pid_t pppd) {
        for (int round = 0; round < 2; ++round) {
            const std::size_t before = Lines(folder / "answers");
            ::kill(pppd, SIGUSR1);
            if (!Eventually([&] { return Lines(folder / "answers") > before; }, 30s)) {
                return false;
            }
        }
        return true;
    }
    static std::size_t Lines(const fs::path& file) {
        const std::string text = ReadFile(file);
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }

    CTempFolder temp;
    const fs::path& folder = temp.Path();
};

}  // namespace

// The options pppd reads for the entry, whole: the network's DNS servers for the resolver
// (usepeerdns; without them the link is up and no name resolves), the default route, no
// multilink, IPv6 besides IPv4, and no password.
TEST(PppdConfig, TheEntryBecomesOptionsThatMatchItsFields) {
    EXPECT_EQ(PppdEntryOptions(TheEntry(), "/dev/ttyACM1", "/cfg/QP-715.chat"),
              "# The QP-715 dial-up entry, written by qp715-manager at every modem start.\n"
              "\"/dev/ttyACM1\"\n"
              "115200\n"
              "modem\n"
              "noipdefault\n"
              "usepeerdns\n"
              "hide-password\n"
              "connect \"/usr/sbin/chat -v -f '/cfg/QP-715.chat'\"\n"
              "defaultroute\n"
              "nomp\n"
              "+ipv6\n");
    RasEntry plain = TheEntry();
    plain.options = 0;
    plain.netProtocols = RasEntry::kProtocolIpv6;
    plain.idleDisconnectSeconds = 300;
    const std::string other = PppdEntryOptions(plain, "/dev/x", "/c");
    EXPECT_NE(other.find("noccp\n"), std::string::npos);
    EXPECT_NE(other.find("noip\n"), std::string::npos);
    EXPECT_NE(other.find("idle 300\n"), std::string::npos);
    EXPECT_EQ(other.find("defaultroute"), std::string::npos);
}

TEST(PppdConfig, UntrustedTextCannotAddOptionsOrChatSteps) {
    EXPECT_EQ(QuotePppdWord("t-mobile"), "\"t-mobile\"");
    EXPECT_EQ(QuotePppdWord("a\"b\\c d"), "\"a\\\"b\\\\c d\"");
    EXPECT_FALSE(QuotePppdWord("me\nplugin evil.so"));
    EXPECT_EQ(PppdDialOptions("me"), "user \"me\"\n");
    EXPECT_FALSE(PppdDialOptions("me\r"));
    EXPECT_TRUE(PppdChatScript("*99#"));
    EXPECT_NE(PppdChatScript("*99#")->find("OK \"ATD*99#\"\n"), std::string::npos);
    for (const char* bad : {"", "*99#\"\nOK \"ATH", "*99#;x", "*99# "}) {
        EXPECT_FALSE(PppdChatScript(bad)) << bad;
    }
}

namespace {

// An option word as pppd reads it (its manual: double quotes keep blanks in a word, a backslash
// takes the next character as it is). The word must be quoted whole.
std::string PppdReads(const std::string& word) {
    std::string value;
    for (std::size_t i = 1; i + 1 < word.size(); ++i) {
        if (word[i] == '\\') {
            ++i;
        }
        value += word[i];
    }
    return value;
}

// Runs the command line as pppd runs its connect command, /bin/sh -c with the modem's terminal
// on standard input and output (here a pty); what the command wrote to the terminal by the time
// it ended, and its exit status.
std::pair<std::string, int> RunAsConnectCommand(const std::string& command) {
    sim::CPseudoTerminal modem;
    std::string error;
    if (!modem.Open(&error)) {
        return {error, -1};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, modem.SlavePath().c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return {"cannot start /bin/sh", -1};
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::string wrote;
    char buffer[256];
    for (int got; (got = modem.Read(buffer, sizeof buffer)) > 0;) {
        wrote.append(buffer, static_cast<std::size_t>(got));
    }
    return {wrote, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace

// Without the peers file (root dials so) the connect command comes from the entry's options: its
// chat script path reaches chat whole, whatever the user's configuration folder is called.
TEST_F(PppdTest, TheConnectCommandKeepsTheChatScriptPathWhole) {
    if (::access("/usr/sbin/chat", X_OK) != 0) {
        GTEST_SKIP() << "no /usr/sbin/chat (package ppp)";
    }
    for (const char* name : {"plain", "with blank", "it's", "say \"hi\"", "$HOME and ${x}",
                             "back\\slash\\", "a\\'b\\\"c `id`; x", "#hash *"}) {
        const fs::path chat = folder / name / "QP-715.chat";
        fs::create_directories(chat.parent_path());
        std::ofstream(chat) << "\"\" \"AT\"\n";
        const std::string options = PppdEntryOptions(TheEntry(), "/dev/ttyACM1", chat);
        const std::size_t at = options.find("\nconnect ");
        ASSERT_NE(at, std::string::npos) << options;
        const std::size_t from = at + std::strlen("\nconnect ");
        const std::string word = options.substr(from, options.find('\n', from) - from);
        const auto [wrote, status] = RunAsConnectCommand(PppdReads(word));
        EXPECT_EQ(status, 0) << name << ": " << word;
        EXPECT_EQ(wrote, "AT\r") << name << ": " << word;
    }
}

TEST(PppdProgress, RecordedOutputBecomesRasStatesInOrder) {
    CPppdProgress progress;
    std::vector<unsigned> states = progress.Start();
    for (const char* line : kRecordedLog) {
        const auto reached = progress.OnLine(line);
        states.insert(states.end(), reached.begin(), reached.end());
    }
    EXPECT_EQ(states, (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 14, 0x2000}));
    EXPECT_TRUE(progress.Connected());
    EXPECT_EQ(progress.Interface(), "ppp0");
    // Without authentication asked for, the address still completes the connection.
    CPppdProgress noAuth;
    noAuth.Start();
    noAuth.OnLine("Connect: ppp1 <--> /dev/ttyACM1");
    EXPECT_EQ(noAuth.OnLine("remote IP address 10.64.64.64"), (std::vector<unsigned>{14, 0x2000}));
    EXPECT_TRUE(noAuth.OnLine("remote IP address 10.64.64.64").empty());
}

TEST(PppdProgress, ExitStatusesBecomeErrorsWithTexts) {
    struct Case {
        int status;
        unsigned error;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, nullptr},
        {5, 0, nullptr},
        {7, ERROR_DEVICE_NOT_READY, "The modem is already in use"},
        {8, ERROR_NO_ANSWER, "did not answer"},
        {16, ERROR_PORT_DISCONNECTED, "closed before"},
        {19, ERROR_AUTHENTICATION_FAILURE, "user name or password"},
        {3, 21003, "only root"},
        {4, 21004, "no PPP support"},
        {2, 21002, "refused the dial-up options (see the system log)"},
        {42, 21042, "status 42"},
    };
    CPppdRas ras("/tmp", [](const std::string&) { return std::string(); });
    for (const Case& c : cases) {
        EXPECT_EQ(PppdExitError(c.status), c.error) << c.status;
        if (c.text) {
            const auto text = ras.GetErrorString(c.error);
            ASSERT_TRUE(text) << c.status;
            EXPECT_NE(text->find(c.text), std::string::npos) << *text;
        }
    }
    EXPECT_FALSE(ras.GetErrorString(12345));
    // What failed before pppd could start says so, with no guess at another cause.
    const auto peers = ras.GetErrorString(kPppdPeersFileMissing);
    ASSERT_TRUE(peers);
    EXPECT_NE(peers->find("/etc/ppp/peers/qp715-manager is not installed"), std::string::npos);
    const auto notPermitted = ras.GetErrorString(kPppdNotPermitted);
    ASSERT_TRUE(notPermitted);
    EXPECT_NE(notPermitted->find("group dip"), std::string::npos);
}

TEST_F(PppdTest, TheEntryFilesAreReadableByTheUserOnly) {
    CPppdRas ras(folder, [](const std::string& name) {
        return name == "Cinterion ELS62 USB Modem" ? "/dev/ttyACM1" : "";
    });
    ASSERT_EQ(ras.SetEntryProperties("QP-715", TheEntry()), 0u);
    const auto owner = fs::perms::owner_read | fs::perms::owner_write;
    EXPECT_EQ(Mode(folder / "QP-715.options"), owner);
    EXPECT_EQ(Mode(folder / "QP-715.chat"), owner);
    EXPECT_NE(ReadFile(folder / "QP-715.options").find("\"/dev/ttyACM1\""), std::string::npos);
    // Written again at the next start, over a file someone made readable.
    fs::permissions(folder / "QP-715.options", fs::perms::all);
    ASSERT_EQ(ras.SetEntryProperties("QP-715", TheEntry()), 0u);
    EXPECT_EQ(Mode(folder / "QP-715.options"), owner);
}

TEST_F(PppdTest, ADialReportsPppdsProgressAndKeepsThePasswordOffTheCommandLine) {
    std::atomic<HRASCONN> handle{kNoRasConn};
    auto ras = Dialling(FakePppd(-1, 11), &handle, "s3cret!pw");
    EXPECT_NE(handle, kNoRasConn);
    ASSERT_TRUE(Eventually([] { return Reports().size() == 8; }));
    EXPECT_EQ(Reports().back(), (std::pair<unsigned, unsigned>{RASCS_Connected, 0}));
    unsigned state = 0;
    EXPECT_EQ(ras->GetConnectStatus(handle, &state), 0u);
    EXPECT_EQ(state, RASCS_Connected);

    EXPECT_EQ(ReadFile(folder / "password"), "s3cret!pw");
    const std::string args = ReadFile(folder / "args");
    EXPECT_EQ(args.find("s3cret"), std::string::npos);
    EXPECT_NE(args.find("passwordfd\n3\n"), std::string::npos) << args;
    EXPECT_EQ(ReadFile(folder / "QP-715.dial"), "user \"web\"\n");
    EXPECT_EQ(Mode(folder / "QP-715.dial"), fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_EQ(ras->HangUp(handle), 0u);
    EXPECT_NE(ras->GetConnectStatus(handle, &state), 0u);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Reports().size(), 8u);  // a hang-up is not reported by the service
}

TEST_F(PppdTest, PppdEndingBeforeTheConnectionReportsItsError) {
    // A refused password is the error also when the network's hang-up ends pppd first.
    const std::pair<int, const char*> ends[] = {{19, ""}, {16, "PAP authentication failed"}};
    for (const auto& [status, line] : ends) {
        std::atomic<HRASCONN> handle{kNoRasConn};
        auto ras = Dialling(FakePppd(status, 5, line), &handle, "wrong");
        ASSERT_TRUE(Eventually([] {
            const auto reports = Reports();
            return !reports.empty() && reports.back().second != 0;
        }));
        EXPECT_EQ(Reports().back(),
                  (std::pair<unsigned, unsigned>{RASCS_Authenticate, ERROR_AUTHENTICATION_FAILURE}))
            << status;
    }
}

TEST_F(PppdTest, AMissingPppdIsRefusedWithAReadableError) {
    auto ras = InstalledRas((folder / "no-pppd").string());
    ASSERT_EQ(ras->SetEntryProperties("QP-715", TheEntry()), 0u);
    std::atomic<HRASCONN> handle{kNoRasConn};
    const unsigned error = ras->Dial({"QP-715", "", "", "", "", ""}, Collect, &handle);
    EXPECT_EQ(error, ERROR_DIAL_SERVICE_MISSING);
    EXPECT_NE(ras->GetErrorString(error)->find("pppd"), std::string::npos);
}

TEST_F(PppdTest, AMemberOfDipDialsWithPrivilegedOptionsOnlyInThePeersFile) {
    std::atomic<HRASCONN> handle{kNoRasConn};
    auto ras = Dialling(FakePppd(-1, 11), &handle);
    EXPECT_EQ(ReadFile(folder / "QP-715.options").find("connect"), std::string::npos);
    ASSERT_TRUE(Eventually([] {
        const auto reports = Reports();
        return !reports.empty() &&
               (reports.back().first == RASCS_Connected || reports.back().second != 0);
    }));
    EXPECT_EQ(Reports().back(), (std::pair<unsigned, unsigned>{RASCS_Connected, 0}));
    // pppd's command line and the options it reads, by value: the entry's options (the
    // network's DNS servers among them), the dial's user name, the password pipe.
    EXPECT_EQ(ReadFile(folder / "args"),
              "call\nqp715-manager\nfile\n" + (folder / "QP-715.options").string() + "\nfile\n" +
                  (folder / "QP-715.dial").string() + "\nnodetach\nlogfd\n2\npasswordfd\n3\n");
    EXPECT_EQ(ReadFile(folder / "QP-715.options"),
              PppdEntryOptions(TheEntry(), "/dev/ttyACM1", ""));
    EXPECT_NE(ReadFile(folder / "QP-715.options").find("\nusepeerdns\n"), std::string::npos);
    EXPECT_EQ(ReadFile(folder / "QP-715.dial"), "user \"web\"\n");
    // The password plugin comes from the installed file.
    EXPECT_NE(ReadFile(folder / "qp715-manager").find("\nplugin passwordfd.so\n"),
              std::string::npos);
    EXPECT_EQ(ras->HangUp(handle), 0u);
}

// Without the peers file root dials with what the file would have given: its privileged options
// on the command line, its connect command from the entry's options.
TEST_F(PppdTest, RootDialsWithoutThePeersFileWithWhatTheFileWouldGive) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root dials without the peers file";
    }
    const fs::path script = folder / "pppd";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (folder / "args").string()
                          << "'\nexit 5\n";
    fs::permissions(script, fs::perms::owner_all);
    CPppdRas ras(
        folder, [](const std::string&) { return "/dev/ttyACM1"; }, script.string(),
        folder / "qp715-manager", folder);
    ASSERT_EQ(ras.SetEntryProperties("QP-715", TheEntry()), 0u);
    std::atomic<HRASCONN> handle{kNoRasConn};
    ASSERT_EQ(ras.Dial({"QP-715", "", "", "web", "pw", ""}, Collect, &handle), 0u);
    ASSERT_TRUE(Eventually(
        [&] { return ReadFile(folder / "args").find("passwordfd\n3\n") != std::string::npos; },
        30s));
    const std::string args = ReadFile(folder / "args");
    EXPECT_EQ(args.find("call\n"), std::string::npos) << args;
    std::istringstream peers(ReadFile(QP715_SOURCE_DIR "/resources/ppp/qp715-manager"));
    int privileged = 0;
    for (std::string line; std::getline(peers, line);) {
        if (line.empty() || line[0] == '#' || line.rfind("connect ", 0) == 0) {
            continue;
        }
        std::string asArguments = line + "\n";
        std::replace(asArguments.begin(), asArguments.end(), ' ', '\n');
        EXPECT_NE(args.find(asArguments), std::string::npos) << line << "\n" << args;
        ++privileged;
    }
    EXPECT_GE(privileged, 3);
    EXPECT_NE(ReadFile(folder / "QP-715.options").find("\nconnect "), std::string::npos);
}

TEST_F(PppdTest, OptionsThatPppdRefusesAreReportedInItsOwnWords) {
    g_reports.clear();
    // pppd refusing an option of the peers file, in its own words.
    const fs::path script = folder / "pppd";
    std::ofstream(script) << "#!/bin/sh\necho \"pppd: In file /etc/ppp/peers/qp715-manager: "
                             "unrecognized option 'nodeflate9'\" >&2\nexit 2\n";
    fs::permissions(script, fs::perms::owner_all);
    auto ras = InstalledRas(script.string());
    ASSERT_EQ(ras->SetEntryProperties("QP-715", TheEntry()), 0u);
    std::atomic<HRASCONN> handle{kNoRasConn};
    ASSERT_EQ(ras->Dial({"QP-715", "", "", "", "", ""}, Collect, &handle), 0u);
    ASSERT_TRUE(Eventually([] {
        const auto reports = Reports();
        return !reports.empty() && reports.back().second != 0;
    }));
    const auto text = ras->GetErrorString(Reports().back().second);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("unrecognized option 'nodeflate9'"), std::string::npos) << *text;
    EXPECT_EQ(text->find("installed?"), std::string::npos) << *text;
}

TEST_F(PppdTest, APppdThatMayNotRunForTheUserIsNotCalledMissing) {
    const fs::path script = folder / "pppd";
    std::ofstream(script) << "#!/bin/sh\n";
    fs::permissions(script, fs::perms::owner_read | fs::perms::owner_write);
    auto ras = InstalledRas(script.string());
    ASSERT_EQ(ras->SetEntryProperties("QP-715", TheEntry()), 0u);
    std::atomic<HRASCONN> handle{kNoRasConn};
    EXPECT_EQ(ras->Dial({"QP-715", "", "", "", "", ""}, Collect, &handle), kPppdNotPermitted);
}

// After pppd has ended and been reaped its process id is free; a hang-up must not signal the
// process that gets it next. The kernel is asked to hand that id to a stand-in process, which
// keeps SIGTERM blocked so that a signal sent to it stays visible as pending.
TEST_F(PppdTest, AHangUpAfterPppdEndedSignalsNoOtherProcess) {
    std::atomic<HRASCONN> handle{kNoRasConn};
    auto ras = Dialling(FakePppd(16, 11), &handle);
    unsigned state = 0;
    ASSERT_TRUE(Eventually(
        [&] { return ras->GetConnectStatus(handle, &state) == 0 && state == RASCS_Disconnected; }));
    const pid_t pppdPid = std::stoi(ReadFile(folder / "pid"));
    EXPECT_FALSE(fs::exists(PidFile()));  // removed as pppd removes it

    sigset_t term;
    sigset_t previous;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, &previous);
    pid_t heir = -1;
    for (int attempt = 0; attempt < 100 && heir != pppdPid; ++attempt) {
        if (heir > 0) {
            ::kill(heir, SIGKILL);
            ::waitpid(heir, nullptr, 0);
        }
        std::ofstream lastPid("/proc/sys/kernel/ns_last_pid");
        lastPid << pppdPid - 1;
        lastPid.close();
        if (!lastPid) {
            break;
        }
        heir = ::fork();
        if (heir == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (heir != pppdPid) {
        if (heir > 0) {
            ::kill(heir, SIGKILL);
            ::waitpid(heir, nullptr, 0);
        }
        GTEST_SKIP() << "cannot have a process id handed out again here";
    }
    ras->HangUp(handle);
    const std::string status = ReadFile("/proc/" + std::to_string(heir) + "/status");
    ::kill(heir, SIGKILL);
    ::waitpid(heir, nullptr, 0);
    for (const char* field : {"\nSigPnd:\t", "\nShdPnd:\t"}) {
        const std::size_t at = status.find(field);
        ASSERT_NE(at, std::string::npos) << status;
        const auto pending = std::stoull(status.substr(at + 9, 16), nullptr, 16);
        EXPECT_EQ(pending & (1ull << (SIGTERM - 1)), 0u) << "a hang-up signalled pid " << heir;
    }
}

namespace {

// Waits until the process has ended (its pidfd becomes readable), within a generous bound.
bool Ends(int pidfd) {
    pollfd ended = {pidfd, POLLIN, 0};
    return ::poll(&ended, 1, 60000) == 1;
}

}  // namespace

// pppd lives as long as the program that dialled, not as long as the thread that dialled, and
// ends with the program however the program ends: here it is killed outright (kill -9) while
// connected. The program is a child process of the test.
TEST_F(PppdTest, PppdEndsWithTheProgramThatDialled) {
    const std::string pppd = FakePppd(-1, 11);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t program = ::fork();
    if (program == 0) {
        ::close(ready[0]);
        auto ras = InstalledRas(pppd);
        std::atomic<HRASCONN> handle{kNoRasConn};
        ras->SetEntryProperties("QP-715", TheEntry());
        std::thread([&] {
            ras->Dial({"QP-715", "", "", "web", "pw", ""}, Collect, &handle);
        }).join();
        unsigned state = 0;
        Eventually(
            [&] { return ras->GetConnectStatus(handle, &state) == 0 && state == RASCS_Connected; },
            30s);
        [[maybe_unused]] const ssize_t told = ::write(ready[1], &state, sizeof state);
        for (;;) {
            ::pause();
        }
    }
    ::close(ready[1]);
    // The program does not outlive a failed check.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } reaper{program};
    unsigned state = 0;
    ASSERT_EQ(::read(ready[0], &state, sizeof state), static_cast<ssize_t>(sizeof state));
    ::close(ready[0]);
    EXPECT_EQ(state, RASCS_Connected);
    const pid_t pppdPid = std::stoi(ReadFile(PidFile()));
    const CUniqueFd pppdProcess(static_cast<int>(::syscall(SYS_pidfd_open, pppdPid, 0)));
    ASSERT_TRUE(pppdProcess.Valid());
    // The thread that dialled has ended; pppd runs on.
    EXPECT_TRUE(StillAnswers(pppdPid));
    EXPECT_FALSE(fs::exists(folder / "ended"));

    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    reaper.pid = -1;
    ASSERT_TRUE(Ends(pppdProcess.Get()));
    EXPECT_EQ(ReadFile(folder / "ended"), "TERM\n");  // asked to end, as a hang-up does
    EXPECT_FALSE(fs::exists(PidFile()));
}

// A pppd that does not end when it is hung up (hung in a script, or on a modem that no longer
// answers) is killed after the bound: the program's end, which waits for its links, does not wait
// for it for ever.
TEST_F(PppdTest, APppdThatDoesNotEndWhenHungUpIsKilledAfterTheBound) {
    std::atomic<HRASCONN> handle{kNoRasConn};
    auto ras = Dialling(FakePppd(-1, 11, "", false), &handle, "pw", 1s);
    ASSERT_TRUE(Eventually([] { return Reports().size() == 8; }, 30s));
    const pid_t pppdPid = std::stoi(ReadFile(PidFile()));
    const CUniqueFd pppdProcess(static_cast<int>(::syscall(SYS_pidfd_open, pppdPid, 0)));
    ASSERT_TRUE(pppdProcess.Valid());
    ASSERT_TRUE(StillAnswers(pppdPid));

    EXPECT_EQ(ras->HangUp(handle), 0u);
    const bool ended = Ends(pppdProcess.Get());
    EXPECT_TRUE(ended) << "pppd still runs after its hang-up";
    if (!ended) {
        ::kill(pppdPid, SIGKILL);  // so that the service can end
    }
    ras.reset();  // ends with its link's thread: returns once pppd is gone
}

// At its start the service ends a pppd that a run of ours left behind (its program and the
// program's guard killed outright), found by the pid file of the link name: a pppd of this user,
// for this user's entry, that no guard watches. Whatever else the pid file names is left alone.
TEST_F(PppdTest, ALeftoverPppdOfOursIsEndedAtTheNextStartAndNothingElse) {
    const fs::path entry = folder / "QP-715.options";
    std::ofstream(entry) << "\n";
    // Stand-ins that run until they are ended: tail under the name pppd, or its own.
    fs::copy_file("/usr/bin/tail", folder / "pppd");
    fs::copy_file("/usr/bin/tail", folder / "tail");
    const std::string unused = (folder / "no-pppd").string();  // the service's, never started
    struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> arguments;
        bool otherUser;
        bool ended;
    };
    const Case cases[] = {
        {"a pppd of ours", "pppd", {"-f", entry.string()}, false, true},
        {"another program", "tail", {"-f", entry.string()}, false, false},
        {"a pppd for another entry", "pppd", {"-f", "/dev/null"}, false, false},
        {"another user's pppd", "pppd", {"-f", entry.string()}, true, false},
    };
    for (const Case& c : cases) {
        if (c.otherUser && ::geteuid() != 0) {
            continue;  // only root can start a process as another user
        }
        // A stand-in that is not to be ended keeps SIGTERM blocked: a signal sent to it stays
        // visible as pending.
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        std::vector<std::string> args = {(folder / c.program).string()};
        args.insert(args.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv;
        std::string commandLine;  // as /proc shows it: each argument ended by a NUL
        for (std::string& arg : args) {
            argv.push_back(arg.data());
            commandLine += arg + '\0';
        }
        argv.push_back(nullptr);
        const pid_t standIn = ::fork();
        if (standIn == 0) {
            if (!c.ended) {
                sigprocmask(SIG_BLOCK, &term, nullptr);
            }
            if (c.otherUser &&
                (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                ::_exit(127);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ASSERT_GT(standIn, 0);
        // Until it runs the program with its arguments in place. Its name (comm) is not enough:
        // the kernel sets it while it starts the program, before the arguments, and a start of
        // the service in between would see a pppd without them.
        ASSERT_TRUE(Eventually(
            [&] {
                return ReadFile("/proc/" + std::to_string(standIn) + "/cmdline") == commandLine;
            },
            30s))
            << c.what;
        std::ofstream(PidFile()) << standIn << "\n";

        InstalledRas(unused);
        int status = 0;
        if (c.ended) {
            const bool ended =
                Eventually([&] { return ::waitpid(standIn, &status, WNOHANG) == standIn; }, 30s);
            EXPECT_TRUE(ended) << c.what;
            if (!ended) {
                ::kill(standIn, SIGKILL);
                ::waitpid(standIn, &status, 0);
            }
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << c.what;
            continue;
        }
        const std::string signals = ReadFile("/proc/" + std::to_string(standIn) + "/status");
        ::kill(standIn, SIGKILL);
        ::waitpid(standIn, &status, 0);
        for (const char* field : {"\nSigPnd:\t", "\nShdPnd:\t"}) {
            const std::size_t at = signals.find(field);
            ASSERT_NE(at, std::string::npos) << signals;
            const auto pending = std::stoull(signals.substr(at + 9, 16), nullptr, 16);
            EXPECT_EQ(pending & (1ull << (SIGTERM - 1)), 0u) << c.what << " was signalled";
        }
    }
    // A pid file that names no process, or holds no number, changes nothing.
    for (const char* text : {"999999999\n", "ppp0\n", ""}) {
        std::ofstream(PidFile()) << text;
        InstalledRas(unused);
    }
}

// A pppd that another run of ours still watches through its guard (qp715-cli started beside the
// window, say) is not left over: the start of a second service leaves it and its link alone.
TEST_F(PppdTest, APppdThatAGuardStillWatchesIsNotEndedAtAStart) {
    std::atomic<HRASCONN> handle{kNoRasConn};
    auto ras = Dialling(FakePppd(-1, 11), &handle);
    ASSERT_TRUE(Eventually([&] { return fs::exists(PidFile()) && Reports().size() == 8; }, 30s));
    const pid_t pppdPid = std::stoi(ReadFile(PidFile()));

    InstalledRas(FakePppd(-1, 11));
    EXPECT_TRUE(StillAnswers(pppdPid));
    EXPECT_FALSE(fs::exists(folder / "ended"));
    unsigned state = 0;
    EXPECT_EQ(ras->GetConnectStatus(handle, &state), 0u);
    EXPECT_EQ(state, RASCS_Connected);
    EXPECT_EQ(ras->HangUp(handle), 0u);
    EXPECT_TRUE(Eventually([&] { return ReadFile(folder / "ended") == "TERM\n"; }, 30s));
}
