/*
 * Tests CHistoryWindow over a History file each test writes itself. They cover the rows and sort
 * order of a date range, the chart's bars, labels and value axis, the totals' units, the running
 * connection as the last row, ShowAll's span and CalendarDay's day numbers, plus one run against
 * the window on the simulator. The fixture writes the file before it creates the window, so the
 * first read finds its records. A reading thread calls the wake-up callback; the test then hands
 * the reading over with OnReadingDone on its own thread, as a view's loop would. Each call to
 * SetRange, Sort, Rewrite or SetRunning is checked through Cell, Chart and the totals.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>
#include <sstream>

#include "stores/TrafficHistory.h"
#include "tests/support/Eventually.h"
#include "tests/support/Files.h"
#include "tests/support/Times.h"
#include "tests/support/UserHistory.h"
#include "tests/support/WindowOnSimulator.h"
#include "ui/ControlIds.h"
#include "ui/HistoryWindow.h"

namespace {

// Bytes per MB, the unit the "x.xx MB" texts divide by: kMegabyte / 2 reads "0.50 MB".
constexpr std::uint64_t kMegabyte = 1048576;

// The History window's behaviour over a History file of the test's own, read.
class HistoryWindowTest : public ::testing::Test {
  protected:
    // Five records. The second ends an hour before it starts, so its duration reads "-". The 2030
    // one lies outside most ranges and only shows where a range reaches it.
    HistoryWindowTest() {
        file = TestHistoryFile(folder);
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
        // Called here and again in the destructor, around each window's life.
        FreeTrafficHistory();
        // The wake-up callback only sets an atomic flag, since it can run on the reading thread.
        // The change callback counts notifications, which the sort cases use to see the view told
        // to redraw.
        window = std::make_unique<CHistoryWindow>([this] { woken = true; },
                                                  [this](CHistoryWindow::Change) { ++changes; });
        // An EXPECT rather than an ASSERT: a failed first read is reported, and the test body
        // still runs.
        EXPECT_TRUE(Read());
    }
    ~HistoryWindowTest() override {
        // The window goes first, before the shared history is freed and its file removed. The
        // error_code overload of remove does not throw when the file is already gone.
        window.reset();
        FreeTrafficHistory();
        std::error_code error;
        std::filesystem::remove(file, error);
    }

    // Waits for the reading thread's wake-up and hands the reading over, as a view's loop does.
    bool Read() {
        // Polls for up to 30 seconds and gives up with false if the wake-up never comes.
        if (!Eventually([this] { return woken.load(); }, std::chrono::seconds(30))) {
            return false;
        }
        // Cleared before the handover, so the next Read waits for a new wake-up instead of passing
        // on this one.
        woken = false;
        window->OnReadingDone();
        // True only if the handover ended the loading.
        return !window->Loading();
    }
    std::vector<std::string> Column(int column) const {
        // The texts of one column for every row, in the order the window currently shows them.
        std::vector<std::string> texts;
        for (std::size_t row = 0; row < window->RowCount(); ++row) {
            texts.push_back(window->Cell(row, column));
        }
        return texts;
    }
    std::vector<std::string> Row(std::size_t row) const {
        std::vector<std::string> texts;
        for (int column = 0; column < CHistoryWindow::kColumns; ++column) {
            texts.push_back(window->Cell(row, column));
        }
        return texts;
    }
    // The file holds only these records now, read again.
    bool Rewrite(const std::string& lines) {
        // Truncates, so only the given lines remain; OnActivated must then start a new read, else
        // Rewrite fails without waiting.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << lines;
        window->OnActivated();
        return window->Loading() && Read();
    }

    CTempFolder folder;
    std::filesystem::path file;
    std::atomic<bool> woken{false};
    int changes = 0;
    std::unique_ptr<CHistoryWindow> window;
};

}  // namespace

TEST_F(HistoryWindowTest, ShowsTheRangesRecordsInTheOrderOfAnyColumn) {
    // Four records fall in December and January; the 2030 one does not. Received adds up to 1 + 2
    // + 3 + 7 = 13 MB and sent to 0.5 + 0.25 + 1 + 3 = 4.75 MB.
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
    // Ascending by duration puts the "-" record (3 December, 20:00) first, then 1 h, 1.5 h and 2
    // h; descending is the exact reverse. Ascending by sent gives 0.25, 0.5, 1 and 3 MB.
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
        // Every Sort must notify at least one change, even one that leaves the order as it was.
        EXPECT_GT(changes, before);  // the view draws the new order
        EXPECT_EQ(Column(CHistoryWindow::kStart), c.starts);
    }

    // Range steps keep the order: a part of the records, and all of them. The same column again
    // turns the order round whole, equal values too.
    window->Sort(CHistoryWindow::kReceived, false);
    // The narrower range keeps the ascending-by-received order: 1, 2 and 3 MB.
    window->SetRange({2026, 12, 3}, {2026, 12, 5});
    EXPECT_EQ(Column(CHistoryWindow::kReceived),
              (std::vector<std::string>{"1.00 MB", "2.00 MB", "3.00 MB"}));
    window->SetRange({2026, 12, 1}, {2030, 12, 31});
    // The 2030 record also has 2 MB received and stands after the equal 3 December, 20:00 record.
    EXPECT_EQ(Column(CHistoryWindow::kStart),
              (std::vector<std::string>{"2026-12-03 10:00:00", "2026-12-03 20:00:00",
                                        "2030-06-01 08:00:00", "2026-12-05 08:00:00",
                                        "2027-01-20 08:00:00"}));
    // Descending reverses the whole order, so between the two equal 2 MB records the 2030 one now
    // comes first, not in file order.
    window->Sort(CHistoryWindow::kReceived, true);
    EXPECT_EQ(Column(CHistoryWindow::kStart),
              (std::vector<std::string>{"2027-01-20 08:00:00", "2026-12-05 08:00:00",
                                        "2030-06-01 08:00:00", "2026-12-03 20:00:00",
                                        "2026-12-03 10:00:00"}));
    window->SetRange({2026, 12, 4}, {2027, 1, 31});
    // A range step after a descending sort keeps it: 7 MB, then 3 MB.
    EXPECT_EQ(Column(CHistoryWindow::kStart),
              (std::vector<std::string>{"2027-01-20 08:00:00", "2026-12-05 08:00:00"}));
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
    // Ten days give daily bars. Bar 2 is 3 December, where both records that started that day
    // count, including the one that ends before it starts: 1 + 2 = 3 MB received and 0.5 + 0.25 =
    // 0.75 MB sent. In 62 days, bar 50 is 20 January (31 + 19).
    const Case cases[] = {
        {{2026, 12, 1},
         {2026, 12, 10},
         "Traffic per day (MB)",
         10,
         {"Dec", 0, 0},
         {"10", 0, 0},
         2,
         {"3", 3, 0.75}},
        {{2026, 12, 1},
         {2027, 1, 31},
         "Traffic per day (MB)",
         62,
         {"Dec", 0, 0},
         {"", 0, 0},
         50,
         {"", 7, 3}},
        {{2026, 11, 15},
         {2027, 2, 10},
         "Traffic per month (MB)",
         4,
         {"Nov", 0, 0},
         {"Feb", 0, 0},
         1,
         {"Dec", 6, 1.75}},
        {{2021, 1, 1},
         {2030, 12, 31},
         "Traffic per month (MB)",
         120,
         {"2021", 0, 0},
         {"", 0, 0},
         113,
         {"", 2, 0}},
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
    // A range whose end comes before its start gives no bars and no rows.
    window->SetRange({2026, 12, 10}, {2026, 12, 1});
    EXPECT_TRUE(window->Chart().bars.empty());
    EXPECT_EQ(window->RowCount(), 0u);
}

// Beyond a few bars only every n-th of the calendar carries a label, short and whole: a day of
// the month (a month's first by its name), a month (January by its year), a year; the labelled
// bars stand far enough apart for a view that gives the chart kMostLabels labels' width.
TEST_F(HistoryWindowTest, TheChartLabelsEnoughBarsToReadWithShortTexts) {
    struct Case {
        CalendarDay from;
        CalendarDay to;
        std::size_t bars;
        const char* labels;  // bar:label of every bar that has one
    };
    // Short ranges label every bar, with 1 January as "Jan". Thirty-one days label every second
    // bar. From 1753 to 9999 only every thousandth year is labelled, the first at bar 247, the
    // year 2000.
    const Case cases[] = {
        {{2026, 12, 7}, {2026, 12, 16}, 10, "0:7 1:8 2:9 3:10 4:11 5:12 6:13 7:14 8:15 9:16"},
        {{2026, 12, 28}, {2027, 1, 5}, 9, "0:28 1:29 2:30 3:31 4:Jan 5:2 6:3 7:4 8:5"},
        {{2026, 12, 1},
         {2026, 12, 31},
         31,
         "0:Dec 2:3 4:5 6:7 8:9 10:11 12:13 14:15 16:17 18:19 20:21 22:23 24:25 26:27 28:29"},
        {{2027, 2, 20}, {2027, 3, 9}, 18, "1:21 3:23 5:25 7:27 9:Mar 11:3 13:5 15:7 17:9"},
        {{2026, 12, 1},
         {2027, 1, 31},
         62,
         "0:Dec 5:6 10:11 15:16 20:21 25:26 31:Jan 36:6 41:11 46:16 51:21 56:26"},
        {{2026, 11, 15}, {2027, 2, 10}, 4, "0:Nov 1:Dec 2:2027 3:Feb"},
        {{2026, 1, 1},
         {2027, 12, 31},
         24,
         "0:2026 2:Mar 4:May 6:Jul 8:Sep 10:Nov 12:2027 14:Mar 16:May 18:Jul 20:Sep 22:Nov"},
        {{2024, 8, 1},
         {2028, 7, 31},
         48,
         "2:Oct 5:2025 8:Apr 11:Jul 14:Oct 17:2026 20:Apr 23:Jul 26:Oct 29:2027 32:Apr 35:Jul "
         "38:Oct 41:2028 44:Apr 47:Jul"},
        {{2021, 1, 1},
         {2030, 12, 31},
         120,
         "0:2021 12:2022 24:2023 36:2024 48:2025 60:2026 72:2027 84:2028 96:2029 108:2030"},
        {{2020, 12, 31},
         {2030, 12, 31},
         11,
         "0:2020 1:2021 2:2022 3:2023 4:2024 5:2025 6:2026 7:2027 8:2028 9:2029 10:2030"},
        {{1753, 1, 1},
         {9999, 12, 31},
         8247,
         "247:2000 1247:3000 2247:4000 3247:5000 4247:6000 5247:7000 6247:8000 7247:9000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labels);
        window->SetRange(c.from, c.to);
        const std::vector<HistoryChart::Bar>& bars = window->Chart().bars;
        ASSERT_EQ(bars.size(), c.bars);
        // Multisets of "bar:label" texts, so the comparison ignores the order of insertion but
        // still counts each entry.
        std::multiset<std::string> labels;
        std::size_t last = 0;
        bool any = false;
        for (std::size_t bar = 0; bar < bars.size(); ++bar) {
            if (bars[bar].label.empty()) {
                continue;
            }
            labels.insert(std::to_string(bar) + ":" + bars[bar].label);
            // Every label fits in four characters: a day number, a month's short name or a year.
            EXPECT_LE(bars[bar].label.size(), 4u) << bars[bar].label;
            if (any) {
                // The distance from the previous label times kMostLabels must reach the bar count:
                // on 31 daily bars, labelling every second one requires 2 × kMostLabels ≥ 31.
                EXPECT_GE((bar - last) * HistoryChart::kMostLabels, bars.size())
                    << bars[last].label << " and " << bars[bar].label << " stand too near";
            }
            last = bar;
            any = true;
        }
        std::multiset<std::string> expected;
        std::istringstream words(c.labels);
        for (std::string word; words >> word;) {
            expected.insert(word);
        }
        EXPECT_EQ(labels, expected);
    }
}

// The totals in MB, GB or TB of 1024, as the amount has it: "1024.00 MB" never shows, an amount
// that would round to it reads "1.00 GB".
TEST_F(HistoryWindowTest, TheTotalsSwitchUnitsAtEach1024) {
    constexpr std::uint64_t kGigabyte = 1024 * kMegabyte;
    constexpr std::uint64_t kTerabyte = 1024 * kGigabyte;
    // Near the switch, kGigabyte - 5242 bytes is 1023.995 MB, which would round to "1024.00 MB"
    // and so reads "1.00 GB", while kGigabyte - 6291 bytes is 1023.994 MB and stays "1023.99 MB".
    // TB is the largest unit, so 1024 TB reads "1024.00 TB".
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0.00 MB"},
        {kMegabyte / 2, "0.50 MB"},
        {1023 * kMegabyte, "1023.00 MB"},
        {kGigabyte - 6 * kMegabyte / 1000, "1023.99 MB"},
        {kGigabyte - 5 * kMegabyte / 1000, "1.00 GB"},
        {kGigabyte - 1, "1.00 GB"},
        {kGigabyte, "1.00 GB"},
        {kGigabyte + kGigabyte / 2, "1.50 GB"},
        {1023 * kGigabyte, "1023.00 GB"},
        {kTerabyte - 1, "1.00 TB"},
        {kTerabyte, "1.00 TB"},
        {63806088 * kMegabyte, "60.85 TB"},
        {1024 * kTerabyte, "1024.00 TB"},
    };
    for (const auto& [bytes, text] : cases) {
        SCOPED_TRACE(text);
        // Two records that add up to the amount, and a third of it sent.
        ASSERT_TRUE(Rewrite(HistoryLine(LocalTime(2026, 12, 10, 8), LocalTime(2026, 12, 10, 9),
                                        bytes / 2, bytes / 3) +
                            HistoryLine(LocalTime(2026, 12, 11, 8), LocalTime(2026, 12, 11, 9),
                                        bytes - bytes / 2, 0)));
        window->SetRange({2026, 12, 1}, {2026, 12, 31});
        EXPECT_EQ(window->TotalDownloaded(), std::string("Total Downloaded : ") + text);
    }
    // The sent side switches units the same way: 3 × kGigabyte reads "3.00 GB".
    ASSERT_TRUE(Rewrite(
        HistoryLine(LocalTime(2026, 12, 10, 8), LocalTime(2026, 12, 10, 9), 0, 3 * kGigabyte)));
    window->SetRange({2026, 12, 1}, {2026, 12, 31});
    EXPECT_EQ(window->TotalUploaded(), "Total Uploaded : 3.00 GB");
}

// The connection that is up is the last row whatever the order, marked as running, with its
// duration and bytes so far, and counts in the totals and the chart, while it started in the
// range.
TEST_F(HistoryWindowTest, TheRunningConnectionIsTheLastRowAndCountsInTheTotals) {
    window->SetRange({2026, 12, 1}, {2026, 12, 31});
    const int before = changes;
    // Within December three records remain (6 MB received, 1.75 MB sent). The running connection
    // adds 5 MB and 1 MB, giving 11 MB and 2.75 MB, and it lands on bar 3, 4 December.
    GetTrafficHistory().SetRunning(TrafficRecord{FileTimeOf(LocalTime(2026, 12, 4, 8)),
                                                 FileTimeOf(LocalTime(2026, 12, 4, 9, 15, 30)),
                                                 5 * kMegabyte, kMegabyte});
    EXPECT_GT(changes, before);
    ASSERT_EQ(window->RowCount(), 4u);
    const std::vector<std::string> running = {"2026-12-04 08:00:00", "(running)", "01:15:30",
                                              "5.00 MB", "1.00 MB"};
    EXPECT_EQ(Row(3), running);
    EXPECT_EQ(window->TotalDownloaded(), "Total Downloaded : 11.00 MB");
    EXPECT_EQ(window->TotalUploaded(), "Total Uploaded : 2.75 MB");
    EXPECT_DOUBLE_EQ(window->Chart().bars[3].received, 5);  // 4 December
    // Whatever the column or direction, the running row stays last.
    for (const int column : {CHistoryWindow::kStart, CHistoryWindow::kReceived}) {
        for (const bool descending : {false, true}) {
            window->Sort(column, descending);
            EXPECT_EQ(Row(3), running) << column << descending;
        }
    }

    // Its next totals.
    GetTrafficHistory().SetRunning(TrafficRecord{FileTimeOf(LocalTime(2026, 12, 4, 8)),
                                                 FileTimeOf(LocalTime(2026, 12, 4, 9, 16)),
                                                 1024 * kMegabyte, kMegabyte});
    EXPECT_EQ(Row(3)[2], "01:16:00");
    EXPECT_EQ(window->TotalDownloaded(), "Total Downloaded : 1.01 GB");

    // A range that ends on its start's day, and one that begins after it.
    window->SetRange({2026, 12, 1}, {2026, 12, 4});
    EXPECT_EQ(window->RowCount(), 3u);
    EXPECT_EQ(Row(2)[1], "(running)");
    // Starting the range on 5 December drops the running connection, since it started on the 4th;
    // only the 3 MB record of the 5th remains.
    window->SetRange({2026, 12, 5}, {2026, 12, 31});
    EXPECT_EQ(window->RowCount(), 1u);
    EXPECT_EQ(window->TotalDownloaded(), "Total Downloaded : 3.00 MB");

    // Ended: its record takes its place.
    window->SetRange({2026, 12, 1}, {2026, 12, 31});
    // With no running connection and no new record in the file, the range falls back to its three
    // records and 6 MB, and bar 3 empties.
    GetTrafficHistory().SetRunning(std::nullopt);
    EXPECT_EQ(window->RowCount(), 3u);
    EXPECT_EQ(window->TotalDownloaded(), "Total Downloaded : 6.00 MB");
    EXPECT_DOUBLE_EQ(window->Chart().bars[3].received, 0);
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
    // Ticks counts 0 through max in steps, that is max / step + 1. For example, 0 bytes gives max
    // 1 with step 0.2 (6 ticks), and 5 MB + 1 byte rises past 5 to max 6 with step 2 (ticks 0, 2,
    // 4, 6). 367001 bytes is 0.35 MB, giving max 0.4, and 40000 bytes is about 0.038 MB, giving
    // max 0.04 with two decimals.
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
        // The same truncate, activate and read steps as Rewrite, written out here so that each
        // step is asserted.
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
    // Today counts in both bounds: the span starts at the earlier of today and the first record (3
    // December 2026) and ends at the later of today and the last record (1 June 2030).
    EXPECT_EQ(window->From(), CalendarDayOf(std::min(today, DayNumberOf({2026, 12, 3}))));
    EXPECT_EQ(window->To(), CalendarDayOf(std::max(today, DayNumberOf({2030, 6, 1}))));
    EXPECT_EQ(window->RowCount(), 5u);
}

TEST(CalendarDay, CountsDaysFrom1601) {
    // Day 0 is 1 January 1601. 1 March 1604 is 3 × 365 + 31 + 29 = 1155, because 1604 has a 29
    // February. Each pair is checked both ways.
    for (const auto& [day, number] : {std::pair{CalendarDay{1601, 1, 1}, 0u},
                                      {CalendarDay{1601, 12, 31}, 364u},
                                      {CalendarDay{1604, 3, 1}, 1155u},  // after a 29 February
                                      {CalendarDay{2026, 12, 3}, 155564u}}) {
        EXPECT_EQ(DayNumberOf(day), number);
        EXPECT_EQ(CalendarDayOf(number), day);
    }
}

// The window on the simulator tells the History its connection as it runs: the History window
// shows it as its last row with the window's own totals, until its record takes its place.
TEST(HistoryWindowRoad, TheRunningConnectionShowsWithTheWindowsTotalsUntilItsRecordComes) {
    CWindowOnSimulator road("", TestScopedName("qp715-history-road"));
    ASSERT_EQ(road.setUp, CPlatformServices::SetUpResult::Ok) << road.setUpError;
    road.dlg->OnInitDialog();
    ASSERT_TRUE(road.RunUntilApn());
    std::atomic<bool> woken{false};
    // The wake-up also posts WM_APP to the simulator's loop, so RunUntil turns and its predicate
    // sees the flag; OnReadingDone then runs on the test's thread.
    CHistoryWindow history(
        [&] {
            woken = true;
            road.loop.PostMessage({WM_APP, 0, 0, {}});
        },
        [](CHistoryWindow::Change) {});
    history.ShowAll();
    ASSERT_TRUE(road.RunUntil([&] {
        // exchange consumes each wake-up once, so one reading is never handed over twice.
        if (woken.exchange(false)) {
            history.OnReadingDone();
        }
        return !history.Loading();
    }));
    EXPECT_EQ(history.RowCount(), 0u);

    road.dlg->OnBnClickedConnect();
    ASSERT_TRUE(road.RunUntilState(CONNSTATE_CONNECTED));
    const auto received = [&] { return road.view.GetText(IDC_RECEIVED); };
    // Waits until the window's received counter has moved past zero and the History's single row
    // shows the same text.
    ASSERT_TRUE(road.RunUntil([&] {
        return received() != "0.00 MB" && history.RowCount() == 1 &&
               history.Cell(0, CHistoryWindow::kReceived) == received();
    }));
    // The running record carries the connection's own start time, not one taken elsewhere.
    EXPECT_EQ(TicksOf(road.dlg->m_connection.Start()), FileTimeTicks(history.RecordAt(0).ftStart));
    EXPECT_EQ(history.Cell(0, CHistoryWindow::kEnd), "(running)");
    EXPECT_EQ(history.TotalDownloaded(), "Total Downloaded : " + received());

    // The record's end must fall between the local times read just before and just after the
    // disconnect.
    const std::uint64_t beforeEnd = TicksOf(GetLocalTime());
    road.dlg->OnBnClickedConnect();
    ASSERT_TRUE(road.RunUntilState(CONNSTATE_IDLE));
    const std::uint64_t afterEnd = TicksOf(GetLocalTime());
    // Still a single row: the finished record replaces the running one instead of being added
    // beside it.
    ASSERT_EQ(history.RowCount(), 1u);
    EXPECT_GE(FileTimeTicks(history.RecordAt(0).ftEnd), beforeEnd);
    EXPECT_LE(FileTimeTicks(history.RecordAt(0).ftEnd), afterEnd);
    EXPECT_NE(history.Cell(0, CHistoryWindow::kEnd), "(running)");
    EXPECT_EQ(history.Cell(0, CHistoryWindow::kReceived), received());
}
