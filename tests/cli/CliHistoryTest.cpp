// qp715-cli keeps the History as the window does: a connection of a run that is killed is
// recorded at the next start, and a disk that takes nothing is told in one line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "tests/support/TestPaths.h"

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

}  // namespace

TEST(CliHistory, AConnectionOfAKilledRunIsRecordedAtTheNextStart) {
    CTempFolder data;
    ::setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    const std::string profile = TestScopedName("qp715-cli-test");
    {
        CChildProcess cli({QP715_CLI, "--simulate", "--connect", "--profile", profile});
        const std::string output = cli.ReadUntil(kConnected);
        ASSERT_NE(output.find(kConnected), std::string::npos) << output;
        cli.End(SIGKILL);
    }
    const auto left = DataFiles(data.Path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].extension(), ".journal");
    const std::string journal = ReadFile(left[0]);

    CChildProcess next({QP715_CLI, "--simulate", "--seconds", "0", "--profile", profile});
    next.ReadUntil("the end of its output");
    EXPECT_EQ(next.End(0), 0);
    EXPECT_EQ(ReadFile(data.Path() / "qp715-manager" / "History"), journal);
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
