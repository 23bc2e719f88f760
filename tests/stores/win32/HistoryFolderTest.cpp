#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "stores/ConnectionJournal.h"
#include "stores/TrafficHistory.h"
#include "stores/win32/KnownFolders.h"
#include "tests/support/Files.h"

namespace fs = std::filesystem;

TEST(TrafficHistoryFile, LivesInTheUsersLocalApplicationDataFolderNeverTheCurrentOne) {
    const fs::path local = LocalAppDataFolder();
    ASSERT_FALSE(local.empty());
    EXPECT_TRUE(local.is_absolute());
    EXPECT_NE(fs::weakly_canonical(local), fs::weakly_canonical(fs::current_path()));
    const fs::path file = local / "qp715-manager" / "History";
    fs::remove(file);
    FreeTrafficHistory();
    CTrafficHistory& history = GetTrafficHistory();
    EXPECT_EQ(history.File(), file);
    history.AppendRecord({{}, {}, 5, 6});
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(fs::current_path() / "History"));
    FreeTrafficHistory();
    CTrafficHistory& again = GetTrafficHistory();
    again.LoadTrafficHistory();
    EXPECT_EQ(again.Records().size(), 1u);  // read again from the file
    FreeTrafficHistory();
    fs::remove(file);
}

// A journal is one line of ours: a gibibyte named like one (sparse, its first line a record) is
// passed by at the start, neither read nor taken, while a killed program's journal beside it
// becomes its record.
TEST(ConnectionJournals, AHugeFileNamedLikeAJournalIsPassedBy) {
    const fs::path folder = LocalAppDataFolder() / "qp715-manager";
    fs::remove_all(folder);
    fs::create_directories(folder);
    FreeTrafficHistory();
    const std::string line = "31296433;3783544832;31296450;2769100800;7;8\r\n";
    std::ofstream(folder / "Connection-1-1.journal", std::ios::binary) << line;
    std::ofstream(folder / "Connection-2-2.journal", std::ios::binary)
        << "31296434;3783544832;31296450;2769100800;7;8\r\n";
    fs::resize_file(folder / "Connection-2-2.journal", std::uint64_t{1} << 30);

    EXPECT_EQ(RecoverConnectionJournals(), 1);
    EXPECT_EQ(ReadFile(folder / "History"), line);
    EXPECT_FALSE(fs::exists(folder / "Connection-1-1.journal"));
    std::error_code error;
    EXPECT_EQ(fs::file_size(folder / "Connection-2-2.journal", error), std::uint64_t{1} << 30);
    FreeTrafficHistory();
    fs::remove_all(folder);
}
