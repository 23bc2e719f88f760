#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

#include "stores/TrafficHistory.h"
#include "stores/UserFiles.h"
#include "tests/support/Eventually.h"
#include "tests/support/Files.h"
#include "tests/support/Times.h"
#include "ui/HistoryWindow.h"

namespace {

constexpr std::uint64_t kMegabyte = 1048576;

// The History window's behaviour over a History file of the test's own, read.
class HistoryWindowTest : public ::testing::Test {
  protected:
    HistoryWindowTest() {
#ifdef _WIN32
        // The user's own folder: the test programs run one after the other there.
        file = UserDataDirectory() / "History";
#else
        ::setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
        file = UserDataDirectory() / "History";
#endif
        std::ofstream(file, std::ios::binary)
            << HistoryLine(LocalTime(2026, 12, 3, 10), LocalTime(2026, 12, 3, 12), 1 * kMegabyte,
                           kMegabyte / 2)
            << HistoryLine(LocalTime(2026, 12, 3, 20), LocalTime(2026, 12, 3, 19), 2 * kMegabyte,
                           kMegabyte / 4)  // ends before it starts
            << HistoryLine(LocalTime(2026, 12, 5, 8), LocalTime(2026, 12, 5, 9, 30), 3 * kMegabyte,
                           kMegabyte)
            << HistoryLine(LocalTime(2027, 1, 20, 8), LocalTime(2027, 1, 20, 9), 7 * kMegabyte,
                           3 * kMegabyte)
            << HistoryLine(LocalTime(2030, 6, 1, 8), LocalTime(2030, 6, 1, 8, 0, 5), 2 * kMegabyte,
                           0);
        FreeTrafficHistory();
        window = std::make_unique<CHistoryWindow>([this] { woken = true; }, [this] { ++changes; });
        EXPECT_TRUE(Read());
    }
    ~HistoryWindowTest() override {
        window.reset();
        FreeTrafficHistory();
        std::error_code error;
        std::filesystem::remove(file, error);
    }

    // Waits for the reading thread's wake-up and hands the reading over, as a view's loop does.
    bool Read() {
        if (!Eventually([this] { return woken.load(); }, std::chrono::seconds(30))) {
            return false;
        }
        woken = false;
        window->OnReadingDone();
        return !window->Loading();
    }
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> texts;
        for (std::size_t row = 0; row < window->RowCount(); ++row) {
            texts.push_back(window->Cell(row, column));
        }
        return texts;
    }

    CTempFolder folder;
    std::filesystem::path file;
    std::atomic<bool> woken{false};
    int changes = 0;
    std::unique_ptr<CHistoryWindow> window;
};

}  // namespace

TEST_F(HistoryWindowTest, ShowsTheRangesRecordsInTheOrderOfAnyColumn) {
    window->SetRange({2026, 12, 1}, {2027, 1, 31});
    EXPECT_EQ(Column(CHistoryWindow::kStart),
              (std::vector<std::string>{"2026-12-03 10:00:00", "2026-12-03 20:00:00",
                                        "2026-12-05 08:00:00", "2027-01-20 08:00:00"}));
    EXPECT_EQ(Column(CHistoryWindow::kEnd)[1], "2026-12-03 19:00:00");
    EXPECT_EQ(Column(CHistoryWindow::kDuration),
              (std::vector<std::string>{"02:00:00", "-", "01:30:00", "01:00:00"}));
    EXPECT_EQ(Column(CHistoryWindow::kReceived),
              (std::vector<std::string>{"1.00 MB", "2.00 MB", "3.00 MB", "7.00 MB"}));
    EXPECT_EQ(Column(CHistoryWindow::kSent),
              (std::vector<std::string>{"0.50 MB", "0.25 MB", "1.00 MB", "3.00 MB"}));
    EXPECT_EQ(window->TotalDownloaded(), "Total Downloaded : 13.00 MB");
    EXPECT_EQ(window->TotalUploaded(), "Total Uploaded : 4.75 MB");

    // Each column in either order: the rows' starts (their days and hours) as they then stand.
    struct Case {
        int column;
        bool descending;
        std::vector<std::string> starts;
    };
    const Case cases[] = {
        {CHistoryWindow::kStart,
         true,
         {"2027-01-20 08:00:00", "2026-12-05 08:00:00", "2026-12-03 20:00:00",
          "2026-12-03 10:00:00"}},
        {CHistoryWindow::kEnd,
         false,
         {"2026-12-03 10:00:00", "2026-12-03 20:00:00", "2026-12-05 08:00:00",
          "2027-01-20 08:00:00"}},
        {CHistoryWindow::kDuration,
         false,
         {"2026-12-03 20:00:00", "2027-01-20 08:00:00", "2026-12-05 08:00:00",
          "2026-12-03 10:00:00"}},
        {CHistoryWindow::kDuration,
         true,
         {"2026-12-03 10:00:00", "2026-12-05 08:00:00", "2027-01-20 08:00:00",
          "2026-12-03 20:00:00"}},
        {CHistoryWindow::kReceived,
         true,
         {"2027-01-20 08:00:00", "2026-12-05 08:00:00", "2026-12-03 20:00:00",
          "2026-12-03 10:00:00"}},
        {CHistoryWindow::kSent,
         false,
         {"2026-12-03 20:00:00", "2026-12-03 10:00:00", "2026-12-05 08:00:00",
          "2027-01-20 08:00:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        SCOPED_TRACE(c.descending);
        const int before = changes;
        window->Sort(c.column, c.descending);
        EXPECT_GT(changes, before);  // the view draws the new order
        EXPECT_EQ(Column(CHistoryWindow::kStart), c.starts);
    }
}

// A bar per day up to two months, per month up to ten years, per year beyond; days without
// traffic are gaps, and a connection counts on the day it started.
TEST_F(HistoryWindowTest, ChartsTheRangePerDayMonthOrYear) {
    struct Bar {
        const char* label;
        double received;
        double sent;
    };
    struct Case {
        CalendarDay from;
        CalendarDay to;
        const char* title;
        std::size_t bars;
        Bar first;
        Bar last;
        std::size_t busiest;  // a bar with traffic
        Bar atBusiest;
    };
    const Case cases[] = {
        {{2026, 12, 1},
         {2026, 12, 10},
         "Traffic per day (MB)",
         10,
         {"12-01", 0, 0},
         {"12-10", 0, 0},
         2,
         {"12-03", 3, 0.75}},
        {{2026, 12, 1},
         {2027, 1, 31},
         "Traffic per day (MB)",
         62,
         {"12-01", 0, 0},
         {"01-31", 0, 0},
         50,
         {"01-20", 7, 3}},
        {{2026, 11, 15},
         {2027, 2, 10},
         "Traffic per month (MB)",
         4,
         {"2026-11", 0, 0},
         {"2027-02", 0, 0},
         1,
         {"2026-12", 6, 1.75}},
        {{2021, 1, 1},
         {2030, 12, 31},
         "Traffic per month (MB)",
         120,
         {"2021-01", 0, 0},
         {"2030-12", 0, 0},
         113,
         {"2030-06", 2, 0}},
        {{2020, 12, 31},
         {2030, 12, 31},
         "Traffic per year (MB)",
         11,
         {"2020", 0, 0},
         {"2030", 2, 0},
         7,
         {"2027", 7, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        window->SetRange(c.from, c.to);
        const HistoryChart& chart = window->Chart();
        EXPECT_EQ(chart.title, c.title);
        ASSERT_EQ(chart.bars.size(), c.bars);
        for (const auto& [at, expected] :
             {std::pair{std::size_t{0}, c.first}, {c.bars - 1, c.last}, {c.busiest, c.atBusiest}}) {
            EXPECT_EQ(chart.bars[at].label, expected.label);
            EXPECT_DOUBLE_EQ(chart.bars[at].received, expected.received) << expected.label;
            EXPECT_DOUBLE_EQ(chart.bars[at].sent, expected.sent) << expected.label;
        }
    }
    window->SetRange({2026, 12, 10}, {2026, 12, 1});
    EXPECT_TRUE(window->Chart().bars.empty());
    EXPECT_EQ(window->RowCount(), 0u);
}

// The value axis runs from 0 past the highest bar in about five round steps, labelled with as
// many decimals as a step has.
TEST_F(HistoryWindowTest, TheValueAxisCountsInRoundSteps) {
    struct Case {
        std::uint64_t bytes;  // the one day's traffic
        double max;
        double step;
        int decimals;
        int ticks;  // the labelled values, 0 and max included
    };
    const Case cases[] = {
        {0, 1, 0.2, 1, 6},
        {367001, 0.4, 0.1, 1, 5},  // 0.35 MB
        {3670016, 4, 1, 0, 5},     // 3.5 MB
        {5 * kMegabyte, 5, 1, 0, 6},
        {5 * kMegabyte + 1, 6, 2, 0, 4},
        {7 * kMegabyte + 943718, 8, 2, 0, 5},
        {1234 * kMegabyte, 1500, 500, 0, 4},
        {40000, 0.04, 0.01, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << HistoryLine(
            LocalTime(2026, 12, 10, 8), LocalTime(2026, 12, 10, 9), c.bytes, c.bytes / 3);
        window->OnActivated();
        ASSERT_TRUE(window->Loading());
        ASSERT_TRUE(Read());
        window->SetRange({2026, 12, 1}, {2026, 12, 31});
        const HistoryChart& chart = window->Chart();
        EXPECT_DOUBLE_EQ(chart.max, c.max);
        EXPECT_DOUBLE_EQ(chart.step, c.step);
        EXPECT_EQ(chart.decimals, c.decimals);
        EXPECT_EQ(chart.Ticks(), c.ticks);
    }
}

TEST_F(HistoryWindowTest, ShowAllSpansFromTheFirstRecordToTheLastOrToday) {
    window->ShowAll();
    const std::uint32_t today = DayNumberOf(Today());
    EXPECT_EQ(window->From(), CalendarDayOf(std::min(today, DayNumberOf({2026, 12, 3}))));
    EXPECT_EQ(window->To(), CalendarDayOf(std::max(today, DayNumberOf({2030, 6, 1}))));
    EXPECT_EQ(window->RowCount(), 5u);
}

TEST(CalendarDay, CountsDaysFrom1601) {
    for (const auto& [day, number] : {std::pair{CalendarDay{1601, 1, 1}, 0u},
                                      {CalendarDay{1601, 12, 31}, 364u},
                                      {CalendarDay{1604, 3, 1}, 1155u},  // after a 29 February
                                      {CalendarDay{2026, 12, 3}, 155564u}}) {
        EXPECT_EQ(DayNumberOf(day), number);
        EXPECT_EQ(CalendarDayOf(number), day);
    }
}
