/*
 * Tests the History file behind CTrafficHistory. Each record is one CRLF-ended line of six
 * numbers: the start's high and low halves, the end's, then received and sent. Writing keeps
 * 64-bit counts whole, and reading accepts negative 32-bit numbers and skips malformed lines. The
 * in-memory list is ordered by start while the file grows in call order. The POSIX part checks
 * where the file lives and its modes, and what a full disk or an unusable folder leaves behind
 * with one notice to the user. It also checks how a reading made on another thread is merged with
 * records this program appended meanwhile.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/mount.h>
#endif

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "stores/HistoryFile.h"
#include "stores/TrafficHistory.h"
#include "stores/UserFiles.h"
#include "tests/support/Files.h"
#include "tests/support/NoticeLog.h"
#ifndef _WIN32
#include "tests/support/PrivateMounts.h"
#endif
#include "tests/support/Times.h"

namespace fs = std::filesystem;

namespace {

// Gives each test an empty temporary folder; Write replaces the History in binary mode so CR LF
// reaches the file unchanged.
class TrafficHistoryTest : public ::testing::Test {
  protected:
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::string Read() const { return ReadFile(file); }

    CTempFolder temp;
    // Declared after temp, so temp is built first and its Path() is valid when this path is set
    // up.
    fs::path file = temp.Path() / "History";
};

// The line for a connection from 10:00 to 11:30:15 on 14 December 2026, 1048576 bytes received and
// 65536 sent, as the first test shows it written; 55 bytes long.
constexpr const char* kExampleLine = "31296433;3783544832;31296446;2098969984;1048576;65536\r\n";

}  // namespace

TEST_F(TrafficHistoryTest, WritesTheLocalTimesAsTheyAreInTheExactLineFormat) {
    CTrafficHistory history(file);
    // A missing file is not an error: the list simply stays empty.
    history.LoadTrafficHistory();  // missing file: empty list
    EXPECT_TRUE(history.Records().empty());
    history.AppendRecord(ConnectionRecord(LocalTime(2026, 12, 14, 10, 0, 0),
                                          LocalTime(2026, 12, 14, 11, 30, 15), 1048576, 65536));
    EXPECT_EQ(Read(), kExampleLine);
    ASSERT_EQ(history.Records().size(), 1u);
    // The in-memory record keeps the times as FILETIME halves, matching the second field of the
    // line.
    EXPECT_EQ(history.Records()[0].ftStart.dwLowDateTime, 3783544832u);
}

TEST_F(TrafficHistoryTest, CountsBeyondTwoGibibytesAreKeptWhole) {
    CTrafficHistory history(file);
    history.AppendRecord(ConnectionRecord(LocalTime(2026, 12, 14, 10, 0, 0),
                                          LocalTime(2026, 12, 14, 11, 30, 15), 0x80000000u,
                                          6442450944u));  // 2 GiB and 6 GiB
    // Counts are written as unsigned decimal in full, with no cut to 32 bits.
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

TEST_F(TrafficHistoryTest, SkipsJunkKeepsEveryGoodLineInOrderOfStartAndReadsNoExtraRecord) {
    // The following are all skipped: blank lines, text, spaces, five or seven fields, letters, a
    // 100000-digit line and a count past 64 bits. So are a time half of 2³² and a line whose
    // −2147483649 lies below the 32-bit range. Only "1;2;3;4;5;6" and the example line remain.
    Write(
        std::string("\r\n\r\nx\r\n") + kExampleLine + "  ;\r\n1;2;3;4;5\r\n1;2;3;4;5;6;7\r\n" +
        "a;b;c;d;e;f\r\n" + std::string(100000, '7') + "\r\n" +
        "1;2;3;4;5;99999999999999999999999\r\n1;4294967296;3;4;5;6\r\n1;2;3;4;-5;-2147483649\r\n" +
        "1;2;3;4;5;6\r\n\r\n");
    CTrafficHistory history(file);
    history.LoadTrafficHistory();
    ASSERT_EQ(history.Records().size(), 2u);
    // The list is ordered by start, and a high half of 1 is far earlier than 31296433, though it
    // was written later in the file.
    EXPECT_EQ(history.Records()[0].ftStart.dwHighDateTime, 1u);  // the earlier start first
    EXPECT_EQ(history.Records()[0].dwSent, 6u);
    EXPECT_EQ(history.Records()[1].dwReceived, 1048576u);
}

TEST_F(TrafficHistoryTest, AppendsInCallOrderAndEndsATruncatedLastLineFirst) {
    // The last line lacks its CRLF and part of the sent count, yet it still parses as six numbers
    // with sent 655.
    Write("31296433;3783544832;31296446;2098969984;1048576;655");  // cut short
    CTrafficHistory history(file);
    history.LoadTrafficHistory();
    ASSERT_EQ(history.Records().size(), 1u);  // the cut line still holds six numbers
    // Before the first append, the missing CRLF is written, so the new record starts a line of its
    // own instead of joining the cut one.
    history.AppendRecord(
        ConnectionRecord(LocalTime(2026, 1, 1, 0, 0, 0), LocalTime(2026, 1, 1, 0, 0, 1), 1, 2));
    history.AppendRecord(
        ConnectionRecord(LocalTime(2026, 1, 2, 0, 0, 0), LocalTime(2026, 1, 2, 0, 0, 1), 3, 4));
    EXPECT_EQ(history.Records().size(), 3u);
    // The file in call order; the list, read back or not, in order of start.
    EXPECT_EQ(Read(),
              "31296433;3783544832;31296446;2098969984;1048576;655\r\n"
              "31226545;2457927680;31226545;2467927680;1;2\r\n"
              "31226746;3169501184;31226746;3179501184;3;4\r\n");
    CTrafficHistory again(file);
    again.LoadTrafficHistory();
    // Both the list kept while appending and one read back order the January 2026 records before
    // the December one.
    for (const CTrafficHistory* list : {&history, &again}) {
        ASSERT_EQ(list->Records().size(), 3u);
        EXPECT_EQ(list->Records()[0].dwSent, 2u);
        EXPECT_EQ(list->Records()[1].dwSent, 4u);
        EXPECT_EQ(list->Records()[2].dwSent, 655u);
    }
}

#ifndef _WIN32  // the Windows folder: tests/win32
TEST(TrafficHistoryFile, LivesInTheUsersDataFolderReadableByTheUserOnly) {
    // A data folder named with the process id, so concurrent test runs do not share a History.
    const fs::path data = fs::temp_directory_path() / ("qp715-data-" + std::to_string(ProcessId()));
    fs::remove_all(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // Dropping the process-wide instance makes GetTrafficHistory build a new one that picks up the
    // XDG_DATA_HOME just set.
    FreeTrafficHistory();
    CTrafficHistory& history = GetTrafficHistory();
    EXPECT_EQ(history.File(), data / "qp715-manager" / "History");
    // The data folder is created as soon as the instance is, with mode 0700.
    EXPECT_EQ(fs::status(data / "qp715-manager").permissions(), fs::perms::owner_all);
    // Appending even an empty record creates the file, with mode 0600.
    history.AppendRecord({});
    EXPECT_EQ(fs::status(history.File()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(&GetTrafficHistory(), &history);
    FreeTrafficHistory();
    // A new instance starts empty; only LoadTrafficHistory reads the file.
    EXPECT_TRUE(GetTrafficHistory().Records().empty());  // a new one reads nothing by itself
    GetTrafficHistory().LoadTrafficHistory();
    EXPECT_EQ(GetTrafficHistory().Records().size(), 1u);
    FreeTrafficHistory();
    fs::remove_all(data);
}

// A disk that fills up under the History: the file keeps only whole records, the user is told
// once, and once there is room again the next record is written whole.
TEST(TrafficHistoryOnAFullDisk, KeepsOnlyWholeRecordsAndTellsTheUserOnce) {
    std::string why;
    if (!EnterPrivateMounts(&why)) {
        GTEST_SKIP() << why;
    }
    CTempFolder temp;
    const fs::path disk = temp.Path() / "disk";
    // Two 4096-byte blocks: the History fills the first and FillDisk takes the second.
    ASSERT_TRUE(MountTmpfs(disk, "size=8k")) << std::strerror(errno);  // two blocks
    // Detaches the mount when the test ends, even if an assertion returns early.
    const struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    struct Row {
        const char* disk;
        std::size_t fileBytes;  // the History's size before the append; one block holds 4096
    };
    for (const Row& row : {Row{"room for ten more bytes: the write is cut short", 4086},
                           Row{"no room at all: the write is refused", 4096}}) {
        SCOPED_TRACE(row.disk);
        const fs::path file = disk / "History";
        // Whole records, padded to the size with blank lines (which the loader skips).
        std::string before;
        // Whole 55-byte lines are added while they fit, then CRLF pairs, then resize trims to the
        // exact size. For 4086: 74 lines make 4070, and 8 pairs make 4086. For 4096: 74 lines,
        // then 13 pairs.
        while (before.size() + std::strlen(kExampleLine) <= row.fileBytes) {
            before += kExampleLine;
        }
        while (before.size() < row.fileBytes) {
            before += "\r\n";
        }
        before.resize(row.fileBytes);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << before;
        FillDisk(disk);  // the disk's second block

        CNoticeLog log;
        CTrafficHistory history(file);
        history.LoadTrafficHistory();
        const std::size_t records = history.Records().size();
        history.AppendRecord(ConnectionRecord(LocalTime(2026, 12, 15, 8, 0, 0),
                                              LocalTime(2026, 12, 15, 9, 0, 0), 123456789012,
                                              987654321098));
        history.AppendRecord(ConnectionRecord(LocalTime(2026, 12, 15, 10, 0, 0),
                                              LocalTime(2026, 12, 15, 11, 0, 0), 5, 6));
        // Neither record reaches the file, and none of a cut-short write is left behind: the file
        // is byte for byte as before.
        EXPECT_EQ(ReadFile(file), before);
        EXPECT_EQ(log.Notices(), std::vector<UserNotice>{UserNotice::HistoryNotWritten});
        // Records that could not be written stay in the list for this run.
        EXPECT_EQ(history.Records().size(), records + 2);  // kept for this run

        // Removing the filler gives the disk room again, so the next append succeeds.
        fs::remove(disk / "filler");
        history.AppendRecord(ConnectionRecord(LocalTime(2026, 12, 16, 8, 0, 0),
                                              LocalTime(2026, 12, 16, 9, 0, 0), 123456789012,
                                              987654321098));
        // Everything after the earlier content must be exactly one whole line for the third
        // record.
        const std::string line = ReadFile(file).substr(before.size());
        EXPECT_EQ(line, "31296819;1926168576;31296827;3566430208;123456789012;987654321098\r\n");
        CTrafficHistory again(file);
        again.LoadTrafficHistory();
        // Reading back shows only one new record: the two that failed earlier were never written.
        ASSERT_EQ(again.Records().size(), records + 1);
        EXPECT_EQ(again.Records().back().dwSent, 987654321098u);
        fs::remove(file);
    }
}

// No folder for the History: nothing is written anywhere, and the user is told once.
TEST(TrafficHistoryOnAFullDisk, AFolderThatCannotBeMadeIsToldOnce) {
    CTempFolder temp;
    // A plain file where the data folder's parent should be, so the History folder cannot be
    // created.
    std::ofstream(temp.Path() / "a-file") << "not a folder";
    setenv("XDG_DATA_HOME", (temp.Path() / "a-file" / "data").c_str(), 1);
    const fs::path workingFolder = fs::current_path();
    // With the working folder set to temp, a History written to a relative path would show up in
    // the folder count at the end.
    fs::current_path(temp.Path());
    CNoticeLog log;
    FreeTrafficHistory();
    GetTrafficHistory().AppendRecord(
        ConnectionRecord(LocalTime(2026, 12, 15, 8, 0, 0), LocalTime(2026, 12, 15, 9, 0, 0), 1, 2));
    GetTrafficHistory().AppendRecord(ConnectionRecord(LocalTime(2026, 12, 15, 10, 0, 0),
                                                      LocalTime(2026, 12, 15, 11, 0, 0), 3, 4));
    // Both records are kept in memory although neither could be written.
    EXPECT_EQ(GetTrafficHistory().Records().size(), 2u);
    FreeTrafficHistory();
    fs::current_path(workingFolder);
    EXPECT_EQ(log.Notices(), std::vector<UserNotice>{UserNotice::HistoryNotWritten});
    // Only "a-file" remains in temp, so no History was written there.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 1);
}

// The window reads the file on a thread of its own while the program goes on adding records:
// each record is in the list once however the two meet, and the file is read again only when
// another program changed it.
TEST_F(TrafficHistoryTest, AReadingAndThisProgramsOwnRecordsMakeEveryRecordOnce) {
    for (const bool addedBeforeTheReading : {true, false}) {
        SCOPED_TRACE(addedBeforeTheReading ? "added before the reading"
                                           : "added while the reading was under way");
        Write(kExampleLine);
        CTrafficHistory history(file);
        // Before any reading, the file counts as changed.
        EXPECT_TRUE(history.FileChanged());  // nothing read yet
        std::optional<HistoryReading> reading;
        if (!addedBeforeTheReading) {
            // In this order the reading is taken before the append, so it does not contain the new
            // record.
            reading = ReadHistoryFile(file);
        }
        history.AppendRecord(
            ConnectionRecord(LocalTime(2026, 12, 15, 8), LocalTime(2026, 12, 15, 9), 1, 2));
        // Appending does not read the file, so the list holds only this program's own record.
        ASSERT_EQ(history.Records().size(), 1u);  // the file is not read for it
        if (addedBeforeTheReading) {
            reading = ReadHistoryFile(file);
        }
        ASSERT_TRUE(reading);
        // Installing merges the reading with the records appended meanwhile. The result holds each
        // record once, whether or not the reading already had the appended line.
        history.Install(std::move(*reading));
        ASSERT_EQ(history.Records().size(), 2u);
        EXPECT_EQ(history.Records()[1].dwSent, 2u);
        // After the install, the reading matches the file, so it is not marked changed.
        EXPECT_FALSE(history.FileChanged());

        history.AppendRecord(
            ConnectionRecord(LocalTime(2026, 12, 16, 8), LocalTime(2026, 12, 16, 9), 3, 4));
        EXPECT_EQ(history.Records().size(), 3u);
        // A line this program appended itself does not count as a change.
        EXPECT_FALSE(history.FileChanged());  // only its own line was added
        std::ofstream(file, std::ios::binary | std::ios::app) << "1;2;3;4;5;6\r\n";
        // A line appended by another writer marks the file changed.
        EXPECT_TRUE(history.FileChanged());  // another program's
        history.LoadTrafficHistory();
        // LoadTrafficHistory reads the whole file again, giving all four records, and clears the
        // change.
        EXPECT_EQ(history.Records().size(), 4u);
        EXPECT_FALSE(history.FileChanged());
    }
}
#endif
