#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "stores/TrafficHistory.h"
#include "stores/UserFiles.h"
#include "tests/support/Files.h"

namespace fs = std::filesystem;

namespace {

SYSTEMTIME Time(int year, int month, int day, int hour, int minute, int second) {
    SYSTEMTIME time;
    time.wYear = static_cast<std::uint16_t>(year);
    time.wMonth = static_cast<std::uint16_t>(month);
    time.wDay = static_cast<std::uint16_t>(day);
    time.wHour = static_cast<std::uint16_t>(hour);
    time.wMinute = static_cast<std::uint16_t>(minute);
    time.wSecond = static_cast<std::uint16_t>(second);
    return time;
}

class TrafficHistoryTest : public ::testing::Test {
  protected:
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::string Read() const { return ReadFile(file); }

    CTempFolder temp;
    fs::path file = temp.Path() / "History";
};

constexpr const char* kExampleLine = "31296433;3783544832;31296446;2098969984;1048576;65536\r\n";

}  // namespace

TEST_F(TrafficHistoryTest, WritesTheLocalTimesAsTheyAreInTheExactLineFormat) {
    CTrafficHistory history(file);
    history.LoadTrafficHistory();  // missing file: empty list
    EXPECT_TRUE(history.Records().empty());
    history.AppendTrafficRecord(Time(2026, 12, 14, 10, 0, 0), Time(2026, 12, 14, 11, 30, 15),
                                1048576, 65536);
    EXPECT_EQ(Read(), kExampleLine);
    ASSERT_EQ(history.Records().size(), 1u);
    EXPECT_EQ(history.Records()[0].ftStart.dwLowDateTime, 3783544832u);
}

TEST_F(TrafficHistoryTest, CountsBeyondTwoGibibytesAreKeptWhole) {
    CTrafficHistory history(file);
    history.AppendTrafficRecord(Time(2026, 12, 14, 10, 0, 0), Time(2026, 12, 14, 11, 30, 15),
                                0x80000000u, 6442450944u);  // 2 GiB and 6 GiB
    EXPECT_NE(Read().find(";2147483648;6442450944\r\n"), std::string::npos) << Read();
    CTrafficHistory again(file);
    again.LoadTrafficHistory();
    ASSERT_EQ(again.Records().size(), 1u);
    const TrafficRecord& record = again.Records()[0];
    EXPECT_EQ(record.ftStart.dwHighDateTime, 31296433u);
    EXPECT_EQ(record.ftStart.dwLowDateTime, 3783544832u);
    EXPECT_EQ(record.ftEnd.dwLowDateTime, 2098969984u);
    EXPECT_EQ(record.dwReceived, 0x80000000u);
    EXPECT_EQ(record.dwSent, 6442450944u);
}

TEST_F(TrafficHistoryTest, OlderFilesReadAsTheyAlwaysDid) {
    // Counts from 2 to 4 GiB were written as negative 32-bit numbers, time halves above 2^31
    // now and then as well.
    Write("31296433;-511422464;31296446;2098969984;-1;-2147483648\r\n");
    CTrafficHistory history(file);
    history.LoadTrafficHistory();
    ASSERT_EQ(history.Records().size(), 1u);
    EXPECT_EQ(history.Records()[0].ftStart.dwLowDateTime, 3783544832u);
    EXPECT_EQ(history.Records()[0].dwReceived, 0xFFFFFFFFu);
    EXPECT_EQ(history.Records()[0].dwSent, 0x80000000u);
}

TEST_F(TrafficHistoryTest, SkipsJunkKeepsEveryGoodLineAndReadsNoExtraRecord) {
    Write(
        std::string("\r\n\r\nx\r\n") + kExampleLine + "  ;\r\n1;2;3;4;5\r\n1;2;3;4;5;6;7\r\n" +
        "a;b;c;d;e;f\r\n" + std::string(100000, '7') + "\r\n" +
        "1;2;3;4;5;99999999999999999999999\r\n1;4294967296;3;4;5;6\r\n1;2;3;4;-5;-2147483649\r\n" +
        "1;2;3;4;5;6\r\n\r\n");
    CTrafficHistory history(file);
    history.LoadTrafficHistory();
    ASSERT_EQ(history.Records().size(), 2u);
    EXPECT_EQ(history.Records()[0].dwReceived, 1048576u);
    EXPECT_EQ(history.Records()[1].ftStart.dwHighDateTime, 1u);
    EXPECT_EQ(history.Records()[1].dwSent, 6u);
}

TEST_F(TrafficHistoryTest, AppendsInCallOrderAndEndsATruncatedLastLineFirst) {
    Write("31296433;3783544832;31296446;2098969984;1048576;655");  // cut short
    CTrafficHistory history(file);
    history.LoadTrafficHistory();
    ASSERT_EQ(history.Records().size(), 1u);  // the cut line still holds six numbers
    history.AppendTrafficRecord(Time(2026, 1, 1, 0, 0, 0), Time(2026, 1, 1, 0, 0, 1), 1, 2);
    history.AppendTrafficRecord(Time(2026, 1, 2, 0, 0, 0), Time(2026, 1, 2, 0, 0, 1), 3, 4);
    EXPECT_EQ(history.Records().size(), 3u);
    CTrafficHistory again(file);
    again.LoadTrafficHistory();
    ASSERT_EQ(again.Records().size(), 3u);
    EXPECT_EQ(again.Records()[0].dwSent, 655u);
    EXPECT_EQ(again.Records()[1].dwSent, 2u);
    EXPECT_EQ(again.Records()[2].dwSent, 4u);
}

TEST_F(TrafficHistoryTest, AnInvalidTimeIsStoredAsZeroAndTheRecordIsKept) {
    CTrafficHistory history(file);
    history.AppendTrafficRecord(SYSTEMTIME{}, Time(2026, 2, 30, 0, 0, 0), 5, 6);
    EXPECT_EQ(Read(), "0;0;0;0;5;6\r\n");
}

#ifndef _WIN32  // the Windows folder: tests/win32
TEST(TrafficHistoryFile, LivesInTheUsersDataFolderReadableByTheUserOnly) {
    const fs::path data = fs::temp_directory_path() / ("qp715-data-" + std::to_string(ProcessId()));
    fs::remove_all(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    FreeTrafficHistory();
    CTrafficHistory& history = GetTrafficHistory();
    EXPECT_EQ(history.File(), data / "qp715-manager" / "History");
    EXPECT_EQ(fs::status(data / "qp715-manager").permissions(), fs::perms::owner_all);
    history.AppendTrafficRecord(SYSTEMTIME{}, SYSTEMTIME{}, 0, 0);
    EXPECT_EQ(fs::status(history.File()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(&GetTrafficHistory(), &history);
    FreeTrafficHistory();
    EXPECT_EQ(GetTrafficHistory().Records().size(), 1u);  // loaded again from the file
    FreeTrafficHistory();
    fs::remove_all(data);
}
#endif
