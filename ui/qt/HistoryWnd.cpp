#include "ui/qt/HistoryWnd.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <map>

#include "stores/TrafficHistory.h"
#include "ui/StatisticsText.h"

namespace {

// More days than this are charted only where there was traffic.
constexpr qint64 kMaxChartedDays = 62;

// A record's times are local wall-clock times counted from 1601 in units of 100 ns; they are
// shown as they are, without any time-zone conversion.
QDateTime WallClock(const FILETIME& time) {
    const std::uint64_t seconds = FileTimeTicks(time) / 10000000;
    const QDate day = QDate(1601, 1, 1).addDays(static_cast<qint64>(seconds / 86400));
    return QDateTime(day, QTime(0, 0).addSecs(static_cast<int>(seconds % 86400)), Qt::UTC);
}

QString Megabytes(std::uint64_t bytes) {
    return QString::number(static_cast<double>(bytes) / 1048576.0, 'f', 2) + " MB";
}

QString Stamp(const QDateTime& time) {
    return time.toString("yyyy-MM-dd hh:mm:ss");
}

struct DayTraffic {
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
};

}  // namespace

CHistoryWnd::CHistoryWnd(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("History");
    setObjectName("HistoryWindow");
    auto* layout = new QVBoxLayout(this);

    auto* range = new QHBoxLayout;
    m_from = new QDateEdit(this);
    m_from->setObjectName("From");
    m_to = new QDateEdit(this);
    m_to->setObjectName("To");
    for (QDateEdit* edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat("yyyy-MM-dd");
        connect(edit, &QDateEdit::dateChanged, this, &CHistoryWnd::Refresh);
    }
    range->addWidget(new QLabel("From:", this));
    range->addWidget(m_from);
    range->addWidget(new QLabel("To:", this));
    range->addWidget(m_to);
    range->addStretch();
    layout->addLayout(range);

    m_records = new QTreeWidget(this);
    m_records->setObjectName("Records");
    m_records->setHeaderLabels({"Start", "End", "Duration", "Received", "Sent"});
    m_records->setRootIsDecorated(false);
    m_records->setUniformRowHeights(true);
    m_records->setSelectionMode(QAbstractItemView::NoSelection);
    m_records->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_records, 1);

    auto* totals = new QHBoxLayout;
    m_downloaded = new QLabel(this);
    m_downloaded->setObjectName("TotalDownloaded");
    m_uploaded = new QLabel(this);
    m_uploaded->setObjectName("TotalUploaded");
    totals->addWidget(m_downloaded);
    totals->addWidget(m_uploaded);
    totals->addStretch();
    layout->addLayout(totals);

    m_chart = new QChart;
    m_chart->setTitle("Traffic per day (MB)");
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    auto* view = new QChartView(m_chart, this);
    view->setObjectName("Chart");
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(220);
    layout->addWidget(view, 1);
    resize(640, 560);
}

bool CHistoryWnd::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        Refresh();
    }
    return QWidget::event(event);
}

void CHistoryWnd::ShowAll() {
    const QDate today = QDate::currentDate();
    QDate first = today;
    QDate last = today;
    for (const TrafficRecord& record : GetTrafficHistory().Records()) {
        const QDate day = WallClock(record.ftStart).date();
        if (day >= m_from->minimumDate() && day <= m_from->maximumDate()) {
            first = std::min(first, day);
            last = std::max(last, day);
        }
    }
    SetRange(first, last);
}

void CHistoryWnd::SetRange(const QDate& from, const QDate& to) {
    const QSignalBlocker blockFrom(m_from);
    const QSignalBlocker blockTo(m_to);
    m_from->setDate(from);
    m_to->setDate(to);
    Refresh();
}

void CHistoryWnd::Refresh() {
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    m_records->clear();
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
    std::map<QDate, DayTraffic> days;
    QList<QTreeWidgetItem*> rows;
    for (const TrafficRecord& record : GetTrafficHistory().Records()) {
        const QDateTime start = WallClock(record.ftStart);
        const QDateTime end = WallClock(record.ftEnd);
        if (start.date() < from || start.date() > to) {
            continue;
        }
        // A record whose end lies before its start (a clock set back) has no duration to show.
        const qint64 seconds = start.secsTo(end);
        auto* row = new QTreeWidgetItem(
            {Stamp(start), Stamp(end),
             seconds >= 0 ? QString::fromStdString(FormatDuration(seconds)) : QString("-"),
             Megabytes(record.dwReceived), Megabytes(record.dwSent)});
        for (const int column : {2, 3, 4}) {
            row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        }
        rows.append(row);
        received += record.dwReceived;
        sent += record.dwSent;
        days[start.date()].received += record.dwReceived;
        days[start.date()].sent += record.dwSent;
    }
    m_records->addTopLevelItems(rows);
    m_downloaded->setText("Total Downloaded : " + Megabytes(received));
    m_uploaded->setText("Total Uploaded : " + Megabytes(sent));

    // Every day of a short range, so that the days without traffic show as gaps.
    if (from <= to && from.daysTo(to) < kMaxChartedDays) {
        for (QDate day = from; day <= to; day = day.addDays(1)) {
            days.try_emplace(day);
        }
    }
    m_chart->removeAllSeries();
    for (QAbstractAxis* axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    auto* receivedBars = new QBarSet("Received");
    auto* sentBars = new QBarSet("Sent");
    QStringList labels;
    double highest = 0;
    for (const auto& [day, traffic] : days) {
        const double in = static_cast<double>(traffic.received) / 1048576.0;
        const double out = static_cast<double>(traffic.sent) / 1048576.0;
        receivedBars->append(in);
        sentBars->append(out);
        highest = std::max({highest, in, out});
        labels.append(day.toString("MM-dd"));
    }
    auto* series = new QBarSeries;
    series->append(receivedBars);
    series->append(sentBars);
    m_chart->addSeries(series);
    auto* dayAxis = new QBarCategoryAxis;
    dayAxis->append(labels);
    m_chart->addAxis(dayAxis, Qt::AlignBottom);
    series->attachAxis(dayAxis);
    auto* sizeAxis = new QValueAxis;
    sizeAxis->setRange(0, highest > 0 ? highest * 1.1 : 1);
    sizeAxis->setLabelFormat("%.1f");
    m_chart->addAxis(sizeAxis, Qt::AlignLeft);
    series->attachAxis(sizeAxis);
}
