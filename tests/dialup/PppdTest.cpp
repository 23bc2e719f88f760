#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "dialup/RasErrors.h"
#include "dialup/pppd/PppdConfig.h"
#include "dialup/pppd/PppdProgress.h"
#include "dialup/pppd/PppdRas.h"
#include "tests/support/Eventually.h"
#include "tests/support/Files.h"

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

class PppdTest : public ::testing::Test {
  protected:
    // A stand-in for pppd (the kernel here has no PPP): it keeps its arguments and the password
    // it reads from descriptor 3, writes the recorded log to its standard error and then either
    // waits to be hung up or exits with the given status.
    std::string FakePppd(int exitStatus, int logLines) {
        const fs::path script = folder / "pppd";
        std::string text = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (folder / "args").string() +
                           "'\ncat <&3 > '" + (folder / "password").string() + "'\n";
        for (int i = 0; i < logLines; ++i) {
            text += std::string("echo '") + kRecordedLog[i] + "' >&2\n";
        }
        text += exitStatus < 0 ? "trap 'exit 5' TERM\nwhile true; do sleep 0.05; done\n"
                               : "exit " + std::to_string(exitStatus) + "\n";
        std::ofstream(script) << text;
        fs::permissions(script, fs::perms::owner_all);
        return script.string();
    }

    CTempFolder temp;
    const fs::path& folder = temp.Path();
};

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

}  // namespace

TEST(PppdConfig, TheEntryBecomesOptionsThatMatchItsFields) {
    const std::string options = PppdEntryOptions(TheEntry(), "/dev/ttyACM1", "/cfg/QP-715.chat");
    for (const char* line :
         {"\"/dev/ttyACM1\"\n", "connect \"/usr/sbin/chat -v -f /cfg/QP-715.chat\"\n",
          "defaultroute\n", "nomp\n", "+ipv6\n", "noipdefault\n", "hide-password\n"}) {
        EXPECT_NE(options.find(line), std::string::npos) << line << options;
    }
    for (const char* absent : {"noccp", "noip\n", "idle", "\npassword", "\nuser"}) {
        EXPECT_EQ(options.find(absent), std::string::npos) << absent;
    }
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
        {3, 21003, "group dip"},
        {4, 21004, "no PPP support"},
        {2, 21002, "/etc/ppp/peers/qp715-manager"},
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
    g_reports.clear();
    CPppdRas ras(
        folder, [](const std::string&) { return "/dev/ttyACM1"; }, FakePppd(-1, 11));
    ASSERT_EQ(ras.SetEntryProperties("QP-715", TheEntry()), 0u);
    std::atomic<HRASCONN> handle{kNoRasConn};
    ASSERT_EQ(ras.Dial({"QP-715", "", "", "web", "s3cret!pw", ""}, Collect, &handle), 0u);
    EXPECT_NE(handle, kNoRasConn);
    ASSERT_TRUE(Eventually([] { return Reports().size() == 8; }));
    EXPECT_EQ(Reports().back(), (std::pair<unsigned, unsigned>{RASCS_Connected, 0}));
    unsigned state = 0;
    EXPECT_EQ(ras.GetConnectStatus(handle, &state), 0u);
    EXPECT_EQ(state, RASCS_Connected);

    EXPECT_EQ(ReadFile(folder / "password"), "s3cret!pw");
    const std::string args = ReadFile(folder / "args");
    EXPECT_EQ(args.find("s3cret"), std::string::npos);
    EXPECT_NE(args.find("passwordfd\n3\n"), std::string::npos) << args;
    EXPECT_EQ(ReadFile(folder / "QP-715.dial"), "user \"web\"\n");
    EXPECT_EQ(Mode(folder / "QP-715.dial"), fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_EQ(ras.HangUp(handle), 0u);
    EXPECT_NE(ras.GetConnectStatus(handle, &state), 0u);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Reports().size(), 8u);  // a hang-up is not reported by the service
}

TEST_F(PppdTest, PppdEndingBeforeTheConnectionReportsItsError) {
    g_reports.clear();
    CPppdRas ras(
        folder, [](const std::string&) { return "/dev/ttyACM1"; }, FakePppd(19, 5));
    ASSERT_EQ(ras.SetEntryProperties("QP-715", TheEntry()), 0u);
    std::atomic<HRASCONN> handle{kNoRasConn};
    ASSERT_EQ(ras.Dial({"QP-715", "", "", "web", "wrong", ""}, Collect, &handle), 0u);
    ASSERT_TRUE(Eventually([] {
        const auto reports = Reports();
        return !reports.empty() && reports.back().second != 0;
    }));
    EXPECT_EQ(Reports().back(),
              (std::pair<unsigned, unsigned>{RASCS_Authenticate, ERROR_AUTHENTICATION_FAILURE}));
}

TEST_F(PppdTest, AMissingPppdIsRefusedWithAReadableError) {
    CPppdRas ras(
        folder, [](const std::string&) { return "/dev/ttyACM1"; }, (folder / "no-pppd").string());
    ASSERT_EQ(ras.SetEntryProperties("QP-715", TheEntry()), 0u);
    std::atomic<HRASCONN> handle{kNoRasConn};
    const unsigned error = ras.Dial({"QP-715", "", "", "", "", ""}, Collect, &handle);
    EXPECT_EQ(error, ERROR_DIAL_SERVICE_MISSING);
    EXPECT_NE(ras.GetErrorString(error)->find("pppd"), std::string::npos);
}

TEST_F(PppdTest, WithThePeersFileInstalledItsPrivilegedOptionsAreUsed) {
    const fs::path peers = folder / "qp715-manager";
    std::ofstream(peers) << "noauth\n";
    g_reports.clear();
    CPppdRas ras(
        folder, [](const std::string&) { return "/dev/ttyACM1"; }, FakePppd(-1, 0), peers);
    ASSERT_EQ(ras.SetEntryProperties("QP-715", TheEntry()), 0u);
    EXPECT_EQ(ReadFile(folder / "QP-715.options").find("connect"), std::string::npos);
    std::atomic<HRASCONN> handle{kNoRasConn};
    ASSERT_EQ(ras.Dial({"QP-715", "", "", "", "", ""}, Collect, &handle), 0u);
    ASSERT_TRUE(Eventually([&] { return ReadFile(folder / "args").size() > 0; }));
    EXPECT_EQ(ReadFile(folder / "args").rfind("call\nqp715-manager\nfile\n", 0), 0u);
    EXPECT_EQ(ras.HangUp(handle), 0u);
}
