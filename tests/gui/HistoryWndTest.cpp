#include <gtest/gtest.h>

#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QDateEdit>
#include <QLabel>
#include <QTreeWidget>
#include <fstream>

#include "stores/FileTime.h"
#include "stores/TrafficHistory.h"
#include "tests/support/Files.h"
#include "ui/qt/HistoryWnd.h"

namespace {

// "start high;start low;end high;end low;received;sent" for local times of December 2026.
std::string Record(int day, int hour, int endDay, int endHour, std::uint64_t received,
                   std::uint64_t sent) {
    const auto half = [](int d, int h) {
        SYSTEMTIME time;
        time.wYear = 2026;
        time.wMonth = 12;
        time.wDay = static_cast<std::uint16_t>(d);
        time.wHour = static_cast<std::uint16_t>(h);
        FILETIME file;
        SystemTimeToFileTime(time, &file);
        return std::to_string(file.dwHighDateTime) + ";" + std::to_string(file.dwLowDateTime);
    };
    return half(day, hour) + ";" + half(endDay, endHour) + ";" + std::to_string(received) + ";" +
           std::to_string(sent) + "\r\n";
}

// The window over a History file of the test's own.
class HistoryWndTest : public ::testing::Test {
  protected:
    HistoryWndTest() {
        ::setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
        std::filesystem::create_directories(folder.Path() / "qp715-manager");
        std::ofstream(folder.Path() / "qp715-manager" / "History", std::ios::binary)
            << Record(3, 10, 3, 12, 1048576, 524288)      // 2 hours
            << "1;2;3;x;5;6\r\n"                          // damaged
            << "garbage without separators\r\n"           // damaged
            << Record(3, 20, 3, 19, 2 * 1048576, 524288)  // ends before it starts
            << Record(5, 8, 5, 9, 3 * 1048576, 1048576)
            << Record(20, 8, 20, 9, 7 * 1048576, 1048576)
            << "4294967295;4294967295;4294967295;4294967295;18446744073709551615;1";  // far future
        FreeTrafficHistory();
    }
    ~HistoryWndTest() override { FreeTrafficHistory(); }

    QStringList Column(int column) {
        QStringList texts;
        auto* records = window.findChild<QTreeWidget*>("Records");
        for (int i = 0; i < records->topLevelItemCount(); ++i) {
            texts << records->topLevelItem(i)->text(column);
        }
        return texts;
    }
    QString Label(const char* name) { return window.findChild<QLabel*>(name)->text(); }
    QBarSeries* Bars() {
        auto* chart = window.findChild<QChartView*>("Chart")->chart();
        return chart->series().isEmpty() ? nullptr : qobject_cast<QBarSeries*>(chart->series()[0]);
    }

    CTempFolder folder;
    CHistoryWnd window;
};

}  // namespace

TEST_F(HistoryWndTest, ListsAndTotalsTheRecordsOfTheRangeAndChartsThemPerDay) {
    window.SetRange(QDate(2026, 12, 1), QDate(2026, 12, 10));
    EXPECT_EQ(Column(0),
              (QStringList{"2026-12-03 10:00:00", "2026-12-03 20:00:00", "2026-12-05 08:00:00"}));
    EXPECT_EQ(Column(2), (QStringList{"02:00:00", "-", "01:00:00"}));
    EXPECT_EQ(Column(3), (QStringList{"1.00 MB", "2.00 MB", "3.00 MB"}));
    EXPECT_EQ(Label("TotalDownloaded"), "Total Downloaded : 6.00 MB");
    EXPECT_EQ(Label("TotalUploaded"), "Total Uploaded : 2.00 MB");
    // One bar pair per day of the range, empty days included.
    ASSERT_NE(Bars(), nullptr);
    const QBarSet* received = Bars()->barSets()[0];
    ASSERT_EQ(received->count(), 10);
    EXPECT_DOUBLE_EQ(received->at(2), 3.0);  // 3 December: 1 MB and 2 MB
    EXPECT_DOUBLE_EQ(received->at(3), 0.0);
    EXPECT_DOUBLE_EQ(received->at(4), 3.0);
}

TEST_F(HistoryWndTest, EmptyAndReversedRangesShowNothing) {
    for (const auto& [from, to] : {std::pair{QDate(2026, 11, 1), QDate(2026, 11, 30)},
                                   std::pair{QDate(2026, 12, 10), QDate(2026, 12, 1)}}) {
        window.SetRange(from, to);
        EXPECT_TRUE(Column(0).isEmpty());
        EXPECT_EQ(Label("TotalDownloaded"), "Total Downloaded : 0.00 MB");
        EXPECT_EQ(Label("TotalUploaded"), "Total Uploaded : 0.00 MB");
    }
}

TEST_F(HistoryWndTest, ShowAllSpansEveryRecordAndLeavesTheFileAsItWas) {
    const std::string before = ReadFile(folder.Path() / "qp715-manager" / "History");
    window.ShowAll();
    EXPECT_EQ(window.findChild<QDateEdit*>("From")->date(), QDate(2026, 12, 3));
    EXPECT_EQ(Column(0).size(), 4);
    EXPECT_EQ(ReadFile(folder.Path() / "qp715-manager" / "History"), before);
}
