// The connection that is up, as the window and the console keep it: one History record per
// connection, with its own start, end and totals in their places, and no journal left after it.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "stores/RunningConnection.h"
#include "tests/support/HistoryFolder.h"
#include "tests/support/Times.h"

using RunningConnectionTest = CHistoryFolderTest;

// Each row drives a fresh connection and expects the exact History text; each record is start and
// end as two numbers each, then received and sent, so the totals land in the last two fields.
TEST_F(RunningConnectionTest, WritesOneRecordPerConnectionWithItsOwnValuesAndNoJournalAfter) {
    const SYSTEMTIME nine = LocalTime(2026, 12, 14, 9);
    const SYSTEMTIME ten = LocalTime(2026, 12, 14, 10);
    const SYSTEMTIME noon = LocalTime(2026, 12, 14, 12);
    struct Row {
        const char* road;
        std::function<void(CRunningConnection&)> run;
        std::string history;
    };
    const Row rows[] = {
        {"received and sent as reported, the last totals counting",
         [&](CRunningConnection& c) {
             c.Open(ten);
             c.SetReceived(1048576);
             c.SetSent(65536);
             // Received and sent are reported as running totals: the later 7340032 replaces
             // 1048576 rather than adding to it.
             c.SetReceived(7340032);
             c.End(noon);
         },
         "31296433;3783544832;31296450;2769100800;7340032;65536\r\n"},
        {"counts beyond 4 GiB",
         [&](CRunningConnection& c) {
             c.Open(ten);
             c.SetSent(6442450944);
             c.SetReceived(5000000000);
             c.End(noon);
         },
         "31296433;3783544832;31296450;2769100800;5000000000;6442450944\r\n"},
        {"ended twice, and reported to after its end",
         [&](CRunningConnection& c) {
             c.Open(ten);
             c.SetReceived(5);
             c.End(noon);
             // After the first End the connection is closed, so this sent total and the second End
             // change nothing: one record with sent 0.
             c.SetSent(9);
             c.End(LocalTime(2026, 12, 14, 13));
         },
         "31296433;3783544832;31296450;2769100800;5;0\r\n"},
        {"totals before it came up count for nothing",
         [&](CRunningConnection& c) {
             // Totals reported before Open are dropped, and an End with nothing open writes no
             // record.
             c.SetReceived(5);
             c.SetSent(6);
             c.End(nine);
             c.Open(ten);
             c.End(noon);
         },
         "31296433;3783544832;31296450;2769100800;0;0\r\n"},
        {"up again without an end: the first ends as the second comes up",
         [&](CRunningConnection& c) {
             c.Open(nine);
             c.SetReceived(1);
             c.SetSent(2);
             // Opening while already open closes the first connection at the new start, so its end
             // fields equal the second one's start fields.
             c.Open(ten);
             c.SetSent(8);
             c.End(noon);
         },
         "31296425;2143283200;31296433;3783544832;1;2\r\n"
         "31296433;3783544832;31296450;2769100800;0;8\r\n"},
        {"an invalid time is stored as zero and the record is kept",
         [&](CRunningConnection& c) {
             // An all-zero SYSTEMTIME and 30 February cannot be converted; their fields are
             // written as 0 and the counts are still kept.
             c.Open(SYSTEMTIME{});
             c.SetReceived(5);
             c.SetSent(6);
             c.End(LocalTime(2026, 2, 30, 0));
         },
         "0;0;0;0;5;6\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.road);
        // Clearing the folder and the process-wide history gives each row an empty file and no
        // list from the row before.
        std::filesystem::remove_all(Folder());
        FreeTrafficHistory();
        {
            CRunningConnection connection;
            row.run(connection);
            // The connection is destroyed at the block's end, before the History is read, so any
            // record written on destruction would show up too.
            EXPECT_FALSE(connection.IsOpen());
        }
        EXPECT_EQ(History(), row.history);
        // Others lists any file besides the History, so this checks that no journal is left behind
        // after the end.
        EXPECT_TRUE(Others().empty());
    }
}

// While it is up its start is known, and the program's end without it (a kill) leaves it to the
// journal: nothing in the History yet.
TEST_F(RunningConnectionTest, AConnectionStillUpAtTheEndIsLeftToItsJournal) {
    {
        // Destroyed while still open, like a killed program: no record is written, and the journal
        // holds the start.
        CRunningConnection connection;
        connection.Open(LocalTime(2026, 12, 14, 10, 30));
        EXPECT_TRUE(connection.IsOpen());
        EXPECT_EQ(TicksOf(connection.Start()), TicksOf(LocalTime(2026, 12, 14, 10, 30)));
    }
    EXPECT_FALSE(std::filesystem::exists(Folder() / "History"));
    const auto journal = Journal();
    ASSERT_TRUE(journal);
    EXPECT_EQ(FileTimeTicks(journal->ftStart), TicksOf(LocalTime(2026, 12, 14, 10, 30)));
}
