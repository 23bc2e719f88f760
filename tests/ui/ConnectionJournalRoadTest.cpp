// The window keeps the running connection's journal: from RASCS_Connected until its record is
// written, so that a window that ends without writing it (killed, crashed) loses no connection.

#include <gtest/gtest.h>

#include <filesystem>

#include "stores/ConnectionJournal.h"
#include "stores/TrafficHistory.h"
#include "tests/support/Eventually.h"
#include "tests/support/Files.h"
#include "tests/support/Times.h"
#include "tests/support/WindowOnSimulator.h"

namespace fs = std::filesystem;

namespace {

// The journals in the History's folder.
std::vector<fs::path> Journals() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(HistoryFile().parent_path())) {
        if (entry.path().extension() == ".journal") {
            found.push_back(entry.path());
        }
    }
    return found;
}

}  // namespace

TEST(ConnectionJournalRoad, AConnectionIsJournalledUntilItsRecordAndAWindowGoneWithoutItLosesNone) {
    for (const bool disconnected : {true, false}) {
        SCOPED_TRACE(disconnected ? "disconnected" : "window gone while connected");
        CWindowOnSimulator road("", TestScopedName("qp715-journal"));
        ASSERT_EQ(road.setUp, CPlatformServices::SetUpResult::Ok) << road.setUpError;
        road.dlg->OnInitDialog();
        ASSERT_TRUE(road.RunUntilApn());
        road.dlg->OnBnClickedConnect();
        ASSERT_TRUE(road.RunUntilState(CONNSTATE_CONNECTED));
        // Written beside the window's thread, which goes on meanwhile.
        ASSERT_TRUE(Eventually([] { return Journals().size() == 1; }, std::chrono::seconds(30)));
        const auto journals = Journals();
        const std::string text = ReadFile(journals[0]);
        const auto journal = ParseTrafficRecord(std::string_view(text).substr(0, text.find('\r')));
        ASSERT_TRUE(journal);
        EXPECT_EQ(FileTimeTicks(journal->ftStart), TicksOf(road.dlg->m_connection.Start()));

        if (disconnected) {
            road.dlg->OnBnClickedConnect();
            ASSERT_TRUE(road.RunUntilState(CONNSTATE_IDLE));
            EXPECT_EQ(road.Records(), 1u);
            road.dlg.reset();  // the window's end: what its journal was asked to do is done
            EXPECT_TRUE(Journals().empty());
        } else {
            road.dlg.reset();  // no close, no record: as a killed program leaves it
            EXPECT_EQ(Journals().size(), 1u);
            EXPECT_FALSE(fs::exists(HistoryFile()));
            EXPECT_EQ(RecoverConnectionJournals(), 1);
            EXPECT_TRUE(Journals().empty());
            EXPECT_EQ(ReadFile(HistoryFile()), text);
        }
    }
}
