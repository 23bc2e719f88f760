// qp715-cli keeps the History as the window does: a connection of a run that is killed is
// recorded at the next start, and a disk that takes nothing is told in one line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "stores/HistoryFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Eventually.h"
#include "tests/support/Files.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Times.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kConnected = "Connection: connected\n";

// The files of the user's data folder.
std::vector<fs::path> DataFiles(const fs::path& data) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(data / "qp715-manager", error)) {
        files.push_back(entry.path());
    }
    return files;
}

// The History's records, and whether every line of it was one.
std::vector<TrafficRecord> HistoryRecords(const fs::path& data, bool* allRecords) {
    const std::string text = ReadFile(data / "qp715-manager" / "History");
    std::vector<TrafficRecord> records;
    *allRecords = true;
    for (std::size_t at = 0; at < text.size();) {
        const auto end = text.find("\r\n", at);
        const auto record = ParseTrafficRecord(std::string_view(text).substr(at, end - at));
        *allRecords = *allRecords && end != std::string::npos && record;
        if (!record || end == std::string::npos) {
            break;
        }
        records.push_back(*record);
        at = end + 2;
    }
    return records;
}

}  // namespace

// The console's record of a connection, from the totals the connection reported: received and
// sent each in its place, written once, and no journal left after it.
TEST(CliHistory, AConnectionIsRecordedOnceWithItsOwnTimesAndTotals) {
    CTempFolder data;
    ::setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    const fs::path scenario = data.Path() / "totals.txt";
    std::ofstream(scenario) << "rates 0 0 5000000000 7\n";  // totals that stand still
    const std::uint64_t before = TicksOf(GetLocalTime());
    CChildProcess cli({QP715_CLI, "--simulate=" + scenario.string(), "--events", "--connect",
                       "--profile", TestScopedName("qp715-cli-test")});
    const std::string totals = "MODEM_EVENT_RECV_BYTES 5000000000\n";  // after the sent total
    const std::string output = cli.ReadUntil(totals);
    ASSERT_NE(output.find(totals), std::string::npos) << output;
    ::kill(cli.Pid(), SIGINT);
    cli.ReadUntil("the end of its output");
    EXPECT_EQ(cli.End(0), 0);
    const std::uint64_t after = TicksOf(GetLocalTime());

    bool allRecords = false;
    const auto records = HistoryRecords(data.Path(), &allRecords);
    EXPECT_TRUE(allRecords);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].dwReceived, 5000000000u);
    EXPECT_EQ(records[0].dwSent, 7u);
    EXPECT_GE(FileTimeTicks(records[0].ftStart), before);
    EXPECT_GE(FileTimeTicks(records[0].ftEnd), FileTimeTicks(records[0].ftStart));
    EXPECT_LE(FileTimeTicks(records[0].ftEnd), after);
    EXPECT_EQ(DataFiles(data.Path()).size(), 1u);  // the History alone: no journal
}

// Each tick prints the connection's figures, and the connection's record holds the totals the
// last tick printed.
TEST(CliHistory, TheRecordHoldsTheTotalsTheLastTickPrinted) {
    CTempFolder data;
    ::setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    const fs::path scenario = data.Path() / "scenario";
    std::ofstream(scenario) << "rates 2097152 1048576 5000000000 4294967296\n";
    CChildProcess cli({QP715_CLI, "--simulate=" + scenario.string(), "--events", "--connect",
                       "--profile", TestScopedName("qp715-cli-test")});
    std::size_t tick = 0;
    for (int ticks = 0; ticks < 3; ++ticks) {
        tick = cli.ReadUntil("MODEM_EVENT_RECV_SPEED", tick).find("MODEM_EVENT_RECV_SPEED", tick);
        ASSERT_NE(tick, std::string::npos) << cli.ReadUntil("");
        ++tick;
    }
    ::kill(cli.Pid(), SIGINT);
    const std::string output = cli.ReadUntil("the end of its output");
    EXPECT_EQ(cli.End(0), 0) << output;

    // The last value of a figure printed before the connection's end.
    const auto end = output.find("WM_RASDIAL_EVENT RASCS_Disconnected");
    ASSERT_NE(end, std::string::npos) << output;
    const auto last = [&](const std::string& name) -> std::string {
        const auto at = output.rfind("\n" + name + " ", end);
        if (at == std::string::npos) {
            return {};
        }
        const auto value = at + name.size() + 2;
        return output.substr(value, output.find('\n', value) - value);
    };
    const std::string received = last("MODEM_EVENT_RECV_BYTES");
    const std::string sent = last("MODEM_EVENT_SEND_BYTES");
    EXPECT_GT(std::stoll(received), 5000000000LL) << output;
    EXPECT_GT(std::stoll(sent), 4294967296LL) << output;
    EXPECT_NE(last("MODEM_EVENT_RECV_SPEED"), "") << output;
    EXPECT_NE(last("MODEM_EVENT_SEND_SPEED"), "") << output;
    // Start and end (two numbers each), then the totals received and sent.
    const std::string history = ReadFile(data.Path() / "qp715-manager" / "History");
    std::vector<std::string> fields;
    std::stringstream line(history.substr(0, history.find('\r')));
    for (std::string field; std::getline(line, field, ';');) {
        fields.push_back(field);
    }
    ASSERT_EQ(fields.size(), 6u) << history;
    EXPECT_EQ(fields[4], received);
    EXPECT_EQ(fields[5], sent);
}

TEST(CliHistory, AConnectionOfAKilledRunIsRecordedAtTheNextStart) {
    CTempFolder data;
    ::setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    const std::string profile = TestScopedName("qp715-cli-test");
    const std::uint64_t before = TicksOf(GetLocalTime());
    {
        CChildProcess cli({QP715_CLI, "--simulate", "--connect", "--profile", profile});
        const std::string output = cli.ReadUntil(kConnected);
        ASSERT_NE(output.find(kConnected), std::string::npos) << output;
        // The journal is written as the connection comes up, beside the program's loop.
        ASSERT_TRUE(Eventually(
            [&data] {
                const auto files = DataFiles(data.Path());
                return files.size() == 1 && files[0].extension() == ".journal";
            },
            std::chrono::seconds(30)));
        cli.End(SIGKILL);
    }
    const std::uint64_t killed = TicksOf(GetLocalTime());

    CChildProcess next({QP715_CLI, "--simulate", "--seconds", "0", "--profile", profile});
    next.ReadUntil("the end of its output");
    EXPECT_EQ(next.End(0), 0);
    // The connection as its journal held it: up since the dial, no totals reported yet.
    bool allRecords = false;
    const auto records = HistoryRecords(data.Path(), &allRecords);
    EXPECT_TRUE(allRecords);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_GE(FileTimeTicks(records[0].ftStart), before);
    EXPECT_GE(FileTimeTicks(records[0].ftEnd), FileTimeTicks(records[0].ftStart));
    EXPECT_LE(FileTimeTicks(records[0].ftEnd), killed);
    EXPECT_EQ(records[0].dwReceived, 0u);
    EXPECT_EQ(records[0].dwSent, 0u);
    EXPECT_EQ(DataFiles(data.Path()).size(), 1u);  // the journal is gone
}

TEST(CliHistory, AFullDiskIsToldInOneLine) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root for a disk of its own";
    }
    CTempFolder data;
    // A disk of one block, filled: the History and the journal get nothing.
    const std::string script =
        "mount -t tmpfs -o size=4k tmpfs \"$0\" && head -c 4096 /dev/zero >\"$0/fill\" && "
        "XDG_DATA_HOME=\"$0\" exec \"$1\" --simulate --connect --profile \"$2\" 2>&1";
    CChildProcess cli({"/usr/bin/unshare", "-m", "/bin/sh", "-c", script, data.Path().string(),
                       QP715_CLI, TestScopedName("qp715-cli-test")});
    const std::string connected = cli.ReadUntil(kConnected);
    ASSERT_NE(connected.find(kConnected), std::string::npos) << connected;
    ::kill(cli.Pid(), SIGINT);
    const std::string output = cli.ReadUntil("the end of its output");
    EXPECT_EQ(cli.End(0), 0) << output;
    const std::string line =
        "qp715-cli: The traffic history cannot be written: connections are not recorded.\n";
    const auto told = output.find(line);
    ASSERT_NE(told, std::string::npos) << output;
    EXPECT_EQ(output.find(line, told + 1), std::string::npos) << output;
    EXPECT_NE(output.find("Connection: disconnected\n"), std::string::npos) << output;
}
