/*
 * Tests the history window against a History file written into a temporary XDG data folder, with
 * the shared traffic history freed so the window reads that file. The window loads the file
 * asynchronously, so each test waits for a model reset with Loading() false before looking. The
 * tests then drive the window's range, ShowAll, activation and the shared history's records and
 * running connection. They check the table model's columns, the two total labels, the bar chart's
 * sets, labels and value axis, and the focus and keys of the shown window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QGraphicsSimpleTextItem>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QValueAxis>
#include <cmath>
#include <fstream>

#include "stores/HistoryFile.h"
#include "stores/TrafficHistory.h"
#include "tests/gui/GuiWait.h"
#include "tests/support/Files.h"
#include "tests/support/Times.h"
#include "ui/qt/HistoryWnd.h"
#include "ui/qt/HistoryWndModel.h"

namespace fs = std::filesystem;

namespace {

// "start high;start low;end high;end low;received;sent" for local times of December 2026.
std::string Record(int day, int hour, int endDay, int endHour, std::uint64_t received,
                   std::uint64_t sent) {
    // The end may lie before the start; the fixture writes such a record on purpose.
    return HistoryLine(LocalTime(2026, 12, day, hour), LocalTime(2026, 12, endDay, endHour),
                       received, sent);
}

// The window over a History file of the test's own, read.
class HistoryWndTest : public ::testing::Test {
  protected:
    // The order matters: XDG_DATA_HOME and the file must exist, and the shared history be freed,
    // before the window is made, so that it reads this test's file and no earlier test's.
    HistoryWndTest() {
        ::setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
        fs::create_directories(folder.Path() / "qp715-manager");
        // Later tests expect four rows from ShowAll: the two damaged lines and the last one are
        // not listed, while the one that ends before it starts is, with "-" as its duration.
        std::ofstream(File(), std::ios::binary)
            << Record(3, 10, 3, 12, 1048576, 524288)      // 2 hours
            << "1;2;3;x;5;6\r\n"                          // damaged
            << "garbage without separators\r\n"           // damaged
            << Record(3, 20, 3, 19, 2 * 1048576, 524288)  // ends before it starts
            << Record(5, 8, 5, 9, 3 * 1048576, 1048576)
            << Record(20, 8, 20, 9, 7 * 1048576, 1048576)
            << "4294967295;4294967295;4294967295;4294967295;18446744073709551615;1";  // far future
        // Drops the shared history so the next use of it reads the file just written.
        FreeTrafficHistory();
        window = std::make_unique<CHistoryWnd>();
        // A load that does not finish within WaitFor's bound is reported, but the test still runs.
        EXPECT_TRUE(WaitLoaded());
    }
    // The window goes first, then the shared history, so the next test starts with neither.
    ~HistoryWndTest() override {
        window.reset();
        FreeTrafficHistory();
    }

    fs::path File() const { return folder.Path() / "qp715-manager" / "History"; }
    QTableView* Records() { return window->findChild<QTableView*>("Records"); }
    // Returns at once when already loaded; otherwise it checks Loading() after every model reset
    // until it is false or 30 seconds pass.
    bool WaitLoaded() {
        return WaitFor(Records()->model(), &QAbstractItemModel::modelReset,
                       [this] { return !window->Loading(); });
    }
    // The display texts of one column in the view's row order, so after a sort they come in the
    // sorted order.
    QStringList Column(int column) {
        QStringList texts;
        const QAbstractItemModel* model = Records()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            texts << model->index(row, column).data().toString();
        }
        return texts;
    }
    // Dereferences the child without a check: a wrong name crashes the test rather than failing
    // it.
    QString Label(const char* name) { return window->findChild<QLabel*>(name)->text(); }
    QChart* Chart() { return window->findChild<QChartView*>("Chart")->chart(); }
    // Null when the chart has no series, or when its first series is not a bar series.
    QBarSeries* Bars() {
        return Chart()->series().isEmpty() ? nullptr
                                           : qobject_cast<QBarSeries*>(Chart()->series()[0]);
    }
    // Delivers the activation synchronously, without showing the window; the window checks its
    // file for changes on this event.
    void Activate() {
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(window.get(), &activation);
    }

    CTempFolder folder;
    std::unique_ptr<CHistoryWnd> window;
};

}  // namespace

// Days 1 to 10 hold the two records of day 3 and the one of day 5; day 20 and the last line fall
// outside. Totals: 1 + 2 + 3 = 6 MB received and 0.5 + 0.5 + 1 = 2 MB sent.
TEST_F(HistoryWndTest, ListsAndTotalsTheRecordsOfTheRangeAndChartsThemPerDay) {
    window->SetRange(QDate(2026, 12, 1), QDate(2026, 12, 10));
    EXPECT_EQ(Column(0),
              (QStringList{"2026-12-03 10:00:00", "2026-12-03 20:00:00", "2026-12-05 08:00:00"}));
    // "-" is the duration of the record that ends before it starts.
    EXPECT_EQ(Column(2), (QStringList{"02:00:00", "-", "01:00:00"}));
    EXPECT_EQ(Column(3), (QStringList{"1.00 MB", "2.00 MB", "3.00 MB"}));
    EXPECT_EQ(Label("TotalDownloaded"), "Total Downloaded : 6.00 MB");
    EXPECT_EQ(Label("TotalUploaded"), "Total Uploaded : 2.00 MB");
    // One bar pair per day of the range, empty days included.
    ASSERT_NE(Bars(), nullptr);
    const QBarSet* received = Bars()->barSets()[0];
    ASSERT_EQ(received->count(), 10);
    // Bar index 2 is day 3, counting from index 0 for day 1; index 3 is day 4, which has no
    // record.
    EXPECT_DOUBLE_EQ(received->at(2), 3.0);  // 3 December: 1 MB and 2 MB
    EXPECT_DOUBLE_EQ(received->at(3), 0.0);
    EXPECT_DOUBLE_EQ(received->at(4), 3.0);
    EXPECT_EQ(Chart()->title(), "Traffic per day (MB)");
}

// A month without records and a range whose end precedes its start must both give no rows and zero
// totals.
TEST_F(HistoryWndTest, EmptyAndReversedRangesShowNothing) {
    for (const auto& [from, to] : {std::pair{QDate(2026, 11, 1), QDate(2026, 11, 30)},
                                   std::pair{QDate(2026, 12, 10), QDate(2026, 12, 1)}}) {
        window->SetRange(from, to);
        EXPECT_TRUE(Column(0).isEmpty());
        EXPECT_EQ(Label("TotalDownloaded"), "Total Downloaded : 0.00 MB");
        EXPECT_EQ(Label("TotalUploaded"), "Total Uploaded : 0.00 MB");
    }
}

TEST_F(HistoryWndTest, ShowAllSpansEveryRecordAndLeavesTheFileAsItWas) {
    // The file is compared byte for byte, damaged lines included, so ShowAll must not rewrite it.
    const std::string before = ReadFile(File());
    window->ShowAll();
    // From becomes the earliest record's day.
    EXPECT_EQ(window->findChild<QDateEdit*>("From")->date(), QDate(2026, 12, 3));
    EXPECT_EQ(Column(0).size(), 4);
    EXPECT_EQ(ReadFile(File()), before);
}

// ShowAll is asked before the fresh window's load ends; the request must be kept and applied once
// the rows are in.
TEST_F(HistoryWndTest, ShowAllAskedWhileTheFileIsReadSpansItOnceRead) {
    window.reset();
    FreeTrafficHistory();
    window = std::make_unique<CHistoryWnd>();
    window->ShowAll();
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(window->findChild<QDateEdit*>("From")->date(), QDate(2026, 12, 3));
    EXPECT_EQ(Column(0).size(), 4);
}

TEST_F(HistoryWndTest, ARecordAddedWhileTheWindowIsOpenShowsOnceAtOnce) {
    window->SetRange(QDate(2026, 12, 1), QDate(2026, 12, 31));
    const auto before = Column(0).size();
    // The record goes to the shared history directly, and the rows must take it without a load.
    GetTrafficHistory().AppendRecord(
        ConnectionRecord(LocalTime(2026, 12, 6, 0), LocalTime(2026, 12, 6, 1), 1048576, 0));
    EXPECT_EQ(Column(0).size(), before + 1);
    // Row 3: the new record of day 6 sorts after day 5 and before day 20. Received: 1 + 2 + 3 + 7
    // + 1 = 14 MB.
    EXPECT_EQ(Column(0)[3], "2026-12-06 00:00:00");
    EXPECT_EQ(Label("TotalDownloaded"), "Total Downloaded : 14.00 MB");
    // The file changed by this program's own line only: nothing to read again.
    Activate();
    EXPECT_FALSE(window->Loading());
    EXPECT_EQ(Column(0).size(), before + 1);
}

TEST_F(HistoryWndTest, AFileReplacedWhileTheWindowIsOpenIsReadAgainWhenItIsActivated) {
    window->SetRange(QDate(2026, 12, 1), QDate(2026, 12, 31));
    // The file has not changed since it was read, so activation must not start a load.
    Activate();
    EXPECT_FALSE(window->Loading());  // unchanged: not read again
    // Another program replaces it (as a restore from a backup would).
    std::ofstream(folder.Path() / "new", std::ios::binary) << Record(24, 8, 24, 9, 5, 5);
    // A rename replaces the file whole, as another program's write would.
    fs::rename(folder.Path() / "new", File());
    Activate();
    // Loading is already true right after activation: the read runs in the background, hence the
    // wait.
    EXPECT_TRUE(window->Loading());
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(Column(0), QStringList{"2026-12-24 08:00:00"});
}

TEST_F(HistoryWndTest, TheRowsAreTheRecordsTheFileHoldsForTheRangeInAnyOrderAsked) {
    // Many connections over two months, written out of order now and then.
    std::string text;
    // Months alternate between 11 and 12 with i, so the lines are out of time order. For i = 1:
    // day 1 + 7 = 8, hour 5, month 12, minutes 1 to 31. For i = 30 the end minute is 0, before the
    // start minute 30.
    for (int i = 0; i < 600; ++i) {
        const int day = 1 + (i * 7) % 28;
        const int hour = (i * 5) % 24;
        const SYSTEMTIME start = LocalTime(2026, 11 + i % 2, day, hour, i % 60);
        const SYSTEMTIME end = LocalTime(2026, 11 + i % 2, day, hour, (i + 30) % 60);
        text += HistoryLine(start, end, 1000u * static_cast<unsigned>(i), 7u * (600u - i));
    }
    // The file is truncated and rewritten, then activation makes the window read it again.
    std::ofstream(File(), std::ios::binary | std::ios::trunc) << text;
    Activate();
    ASSERT_TRUE(WaitLoaded());
    window->SetRange(QDate(2026, 11, 10), QDate(2026, 12, 3));

    // The expected rows come from reading the file independently, in the reader's index order,
    // filtered by the day of each start.
    const auto reading = ReadHistoryFile(File());
    ASSERT_TRUE(reading);
    // DayOf counts days from this date, so adding them gives the start's calendar day.
    const QDate zero(1601, 1, 1);
    std::vector<std::string> expected;
    for (const TrafficRecord& record : reading->index.Records()) {
        const QDate day = zero.addDays(DayOf(record.ftStart));
        if (day >= QDate(2026, 11, 10) && day <= QDate(2026, 12, 3)) {
            expected.push_back(TrafficRecordLine(record));
        }
    }
    auto* model = static_cast<CHistoryWndModel*>(Records()->model());
    const auto rows = [model] {
        std::vector<std::string> lines;
        for (int row = 0; row < model->rowCount(); ++row) {
            lines.push_back(TrafficRecordLine(model->RecordAt(row)));
        }
        return lines;
    };
    ASSERT_FALSE(expected.empty());
    // Unsorted, the rows must match the reader's order exactly, not only as a set.
    EXPECT_EQ(rows(), expected);

    // Sorted by a column, the same rows in that column's order, and so after a range step.
    Records()->sortByColumn(CHistoryWndModel::kSent, Qt::DescendingOrder);
    // The second pass moves From by one day, checking that the column sort survives a range
    // change.
    for (const QDate& from : {QDate(2026, 11, 10), QDate(2026, 11, 11)}) {
        window->SetRange(from, QDate(2026, 12, 3));
        std::vector<std::string> inRange;
        for (const TrafficRecord& record : reading->index.Records()) {
            const QDate day = zero.addDays(DayOf(record.ftStart));
            if (day >= from && day <= QDate(2026, 12, 3)) {
                inRange.push_back(TrafficRecordLine(record));
            }
        }
        // Both sides are sorted as strings so that only the set of rows is compared; the order is
        // checked by the Sent loop below.
        auto sorted = rows();
        std::sort(sorted.begin(), sorted.end());
        std::sort(inRange.begin(), inRange.end());
        EXPECT_EQ(sorted, inRange);
        // Descending by Sent: each row's dwSent is at least the next one's; equal values may come
        // in any order.
        for (int row = 1; row < model->rowCount(); ++row) {
            EXPECT_GE(model->RecordAt(row - 1).dwSent, model->RecordAt(row).dwSent);
        }
    }
}

// The list has the focus from the start, not a date field, whose cursor would blink for as long
// as the window is open; Escape closes the window, wherever the focus is.
TEST_F(HistoryWndTest, OpensWithTheFocusInTheListAndEscapeClosesIt) {
    // The second pass shows the window again after Escape hid it, and moves the focus into the
    // From date field first.
    for (const char* focus : {"Records", "From"}) {
        SCOPED_TRACE(focus);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        if (std::string(focus) == "Records") {
            EXPECT_EQ(QApplication::focusWidget(), Records());
        } else {
            window->findChild<QDateEdit*>("From")->setFocus();
        }
        // Escape is sent to whichever widget has the focus, so it must close the window from
        // either one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
    }
}

// The running connection is the last row, marked, with its totals so far counted in the totals;
// the list takes it without being built anew.
TEST_F(HistoryWndTest, TheRunningConnectionIsTheLastRowAndCountsInTheTotals) {
    // The spy is set before the running connection arrives: every change below must come as row or
    // data changes, with no reset.
    window->SetRange(QDate(2026, 12, 1), QDate(2026, 12, 10));
    QAbstractItemModel* model = Records()->model();
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    // From 23:00 of day 9 to 01:02:03 of day 10, a duration of 02:02:03; 524288 bytes sent is 0.50
    // MB.
    const auto running = [](std::uint64_t received) {
        return TrafficRecord{FileTimeOf(LocalTime(2026, 12, 9, 23)),
                             FileTimeOf(LocalTime(2026, 12, 10, 1, 2, 3)), received, 524288};
    };
    GetTrafficHistory().SetRunning(running(3 * 1048576));
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ((QStringList{Column(0)[3], Column(1)[3], Column(2)[3], Column(3)[3], Column(4)[3]}),
              (QStringList{"2026-12-09 23:00:00", "(running)", "02:02:03", "3.00 MB", "0.50 MB"}));
    // The running connection adds to the totals: 6 + 3 = 9 MB received and 2 + 0.5 = 2.5 MB sent.
    EXPECT_EQ(Label("TotalDownloaded"), "Total Downloaded : 9.00 MB");
    EXPECT_EQ(Label("TotalUploaded"), "Total Uploaded : 2.50 MB");
    // 2 << 30 bytes is 2048 MB, and the received total becomes 6 + 2048 = 2054 MB, about 2.006 GB,
    // shown as 2.01 GB.
    GetTrafficHistory().SetRunning(running(std::uint64_t{2} << 30));
    EXPECT_EQ(Column(3)[3], "2048.00 MB");
    EXPECT_EQ(Label("TotalDownloaded"), "Total Downloaded : 2.01 GB");
    // Although the running row now has the most received, it stays the last row when sorted
    // descending by that column.
    Records()->sortByColumn(CHistoryWndModel::kReceived, Qt::DescendingOrder);
    EXPECT_EQ(Column(1)[3], "(running)");
    // Clearing the running connection removes its row and its share of the totals.
    GetTrafficHistory().SetRunning(std::nullopt);
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(Label("TotalDownloaded"), "Total Downloaded : 6.00 MB");
    EXPECT_EQ(resets.count(), 0);
}

// The bars' labels: those the behaviour gives, each whole, under its bar and apart from the
// next, also in the narrowest window.
TEST_F(HistoryWndTest, TheChartsLabelsStandWholeUnderTheirBars) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The window is shrunk as far as it allows, where labels are most likely to overlap.
    window->resize(1, 1);  // as narrow as it goes
    struct Case {
        QDate from;
        QDate to;
        QStringList labels;
    };
    // Two months are labelled by month at the first and every fifth day; ten years by year; three
    // days by each day.
    const Case cases[] = {
        {QDate(2026, 12, 1),
         QDate(2027, 1, 31),
         {"Dec", "6", "11", "16", "21", "26", "Jan", "6", "11", "16", "21", "26"}},
        {QDate(2021, 1, 1),
         QDate(2030, 12, 31),
         {"2021", "2022", "2023", "2024", "2025", "2026", "2027", "2028", "2029", "2030"}},
        {QDate(2026, 12, 7), QDate(2026, 12, 9), {"7", "8", "9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labels.join(' ').toStdString());
        window->SetRange(c.from, c.to);
        const auto labels = [this] {
            std::vector<QGraphicsSimpleTextItem*> items;
            // The labels are the chart's simple text items, ordered by their x position.
            for (QGraphicsItem* item : Chart()->childItems()) {
                if (item->type() == QGraphicsSimpleTextItem::Type) {
                    items.push_back(static_cast<QGraphicsSimpleTextItem*>(item));
                }
            }
            std::sort(items.begin(), items.end(),
                      [](auto* a, auto* b) { return a->pos().x() < b->pos().x(); });
            return items;
        };
        QStringList texts;
        for (QGraphicsSimpleTextItem* item : labels()) {
            texts << item->text();
        }
        EXPECT_EQ(texts, c.labels);
        // Once the chart is laid out: each in the middle of a bar, under it, inside the chart,
        // clear of the legend and of the label before it. The first problem, if any.
        const auto misplaced = [&]() -> std::string {
            const QRectF legend = Chart()->legend()->geometry();
            const int bars = Bars()->barSets()[0]->count();
            QRectF previous;
            for (QGraphicsSimpleTextItem* item : labels()) {
                // The box is in the chart's coordinates, like plotArea, the legend's geometry and
                // the bar positions.
                const QRectF box = item->mapRectToParent(item->boundingRect());
                const std::string text = item->text().toStdString();
                bool centred = false;
                for (int bar = 0; bar < bars; ++bar) {
                    // The bar's position on the value 0 gives the x of its middle; the label's
                    // centre must lie within one pixel of some bar.
                    const qreal middle = Chart()->mapToPosition(QPointF(bar, 0), Bars()).x();
                    centred = centred || std::abs(box.center().x() - middle) < 1;
                }
                if (!centred) {
                    return text + " is not in the middle of a bar";
                }
                // Under the plot area, clear of the legend and within the chart's width.
                if (box.top() < Chart()->plotArea().bottom() || box.intersects(legend) ||
                    box.left() < 0 || box.right() > Chart()->size().width()) {
                    return text + " is not between the bars and the legend";
                }
                // A null previous box means this is the first label.
                if (!previous.isNull() && previous.right() >= box.left()) {
                    return text + " runs into the label before it";
                }
                previous = box;
            }
            return {};
        };
        // Laid out as the loop lays it out before it is drawn, the last chart's parts gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
        // The layout may need several passes, so the check is retried after each plot area change,
        // until the bound.
        WaitFor(Chart(), &QChart::plotAreaChanged, [&] { return misplaced().empty(); });
        EXPECT_EQ(misplaced(), "");
    }
}

TEST_F(HistoryWndTest, ADateTypedDigitByDigitShowsOnceComplete) {
    // The range holds days 3, 5 and 20.
    window->SetRange(QDate(2026, 12, 1), QDate(2026, 12, 31));
    window->show();
    auto* from = window->findChild<QDateEdit*>("From");
    QSignalSpy rebuilt(Records()->model(), &QAbstractItemModel::modelReset);
    // The field's text as the user's keys leave it, one digit after the other.
    for (const char* typed : {"2026-12-", "2026-12-0", "2026-12-04"}) {
        // Setting the inner line edit's text imitates the partial entries typed keys leave, none
        // of which may rebuild the list.
        from->findChild<QLineEdit*>()->setText(typed);
    }
    EXPECT_EQ(rebuilt.count(), 0);
    // Return commits the date and rebuilds once: from day 4 onwards the records of days 5 and 20
    // remain.
    QTest::keyClick(from, Qt::Key_Return);
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_EQ(Column(0).size(), 2);  // from 4 December
    // A step with the arrow counts at once.
    QTest::keyClick(from, Qt::Key_Up);
    EXPECT_EQ(rebuilt.count(), 2);
    EXPECT_EQ(from->date(), QDate(2026, 12, 5));
    EXPECT_EQ(Column(0).size(), 2);
}

// Every number's header stands where its numbers end.
TEST_F(HistoryWndTest, NumbersStandUnderTheirHeaders) {
    window->SetRange(QDate(2026, 12, 1), QDate(2026, 12, 10));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QHeaderView* header = Records()->horizontalHeader();
    const QAbstractItemModel* model = Records()->model();
    for (const int column :
         {CHistoryWndModel::kDuration, CHistoryWndModel::kReceived, CHistoryWndModel::kSent}) {
        SCOPED_TRACE(column);
        const QFontMetrics metrics(Records()->font());
        // A right-aligned text ends at the column's right edge; any other ends its own advance
        // after the column's left edge.
        const auto textRight = [&](int left, int width, const QString& text,
                                   const QVariant& align) {
            const bool right = (align.value<Qt::Alignment>() & Qt::AlignRight) != 0;
            return right ? left + width : left + metrics.horizontalAdvance(text);
        };
        const int left = header->sectionViewportPosition(column);
        const int width = header->sectionSize(column);
        const int headerEnd =
            textRight(left, width, model->headerData(column, Qt::Horizontal).toString(),
                      model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole));
        const QModelIndex cell = model->index(0, column);
        const int valueEnd =
            textRight(left, width, cell.data().toString(), cell.data(Qt::TextAlignmentRole));
        EXPECT_EQ(headerEnd, valueEnd);
        // And the column is not much wider than its widest text.
        EXPECT_LT(width, metrics.horizontalAdvance("000000.00 MB") * 2);
    }
}

// The value axis counts in round steps (1, 2 or 5 times a power of ten) from 0 past the highest
// bar.
TEST_F(HistoryWndTest, TheChartsValueAxisHasRoundTicks) {
    // About 0.35 MB, exactly 3.5 MB, about 7.9 MB and 1234 MB, the last well past a gigabyte, plus
    // no traffic at all.
    for (const std::uint64_t bytes :  // the one day's traffic
         {std::uint64_t{0}, std::uint64_t{367001}, std::uint64_t{3670016},
          std::uint64_t{7 * 1048576 + 943718}, std::uint64_t{1234} * 1048576}) {
        SCOPED_TRACE(bytes);
        std::ofstream(File(), std::ios::binary | std::ios::trunc)
            << Record(10, 8, 10, 9, bytes, bytes / 3);
        Activate();
        ASSERT_TRUE(WaitLoaded());
        window->SetRange(QDate(2026, 12, 1), QDate(2026, 12, 31));
        QValueAxis* axis = nullptr;
        // The last vertical axis is kept; the result is null when it is not a value axis.
        for (QAbstractAxis* candidate : Chart()->axes(Qt::Vertical)) {
            axis = qobject_cast<QValueAxis*>(candidate);
        }
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(axis->min(), 0.0);
        EXPECT_GE(axis->max(), static_cast<double>(bytes) / 1048576.0);
        // The step between ticks: for a maximum of 4 with 5 ticks it is 1; log10 then gives scale
        // 1 and mantissa 1.
        const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
        const double scale = std::pow(10.0, std::floor(std::log10(step)));
        const double mantissa = step / scale;
        EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 ||
                    std::abs(mantissa - 5) < 1e-9)
            << "step " << step;
        // The labels show the steps exactly: as many decimals as the step has.
        const QString label = QString::asprintf(axis->labelFormat().toLatin1().constData(), step);
        EXPECT_DOUBLE_EQ(label.toDouble(), step) << label.toStdString();
    }
}
