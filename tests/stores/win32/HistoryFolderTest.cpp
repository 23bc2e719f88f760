#include <gtest/gtest.h>

#include <filesystem>

#include "stores/TrafficHistory.h"
#include "stores/win32/KnownFolders.h"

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
    history.AppendTrafficRecord(SYSTEMTIME{}, SYSTEMTIME{}, 5, 6);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(fs::current_path() / "History"));
    FreeTrafficHistory();
    CTrafficHistory& again = GetTrafficHistory();
    again.LoadTrafficHistory();
    EXPECT_EQ(again.Records().size(), 1u);  // read again from the file
    FreeTrafficHistory();
    fs::remove(file);
}
