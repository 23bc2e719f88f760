#include "ui/qt/HistoryWnd.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <map>

#include "stores/TrafficHistory.h"
#include "ui/qt/HistoryWndModel.h"

namespace {

const QDate kDayZero(1601, 1, 1);
// Up to this many days a bar per day, up to this many months a bar per month, beyond a bar per
// year: enough bars to read, few enough to draw at once.
constexpr qint64 kMaxChartedDays = 62;
constexpr int kMaxChartedMonths = 120;

std::uint32_t DayNumber(const QDate& date) {
    return static_cast<std::uint32_t>(kDayZero.daysTo(date));
}

QDate DateOf(std::uint32_t day) {
    return kDayZero.addDays(day);
}

double InMegabytes(std::uint64_t bytes) {
    return static_cast<double>(bytes) / 1048576.0;
}

}  // namespace

CHistoryWnd::CHistoryWnd(QWidget* parent)
    : QWidget(parent, Qt::Window), m_history(SharedTrafficHistory()) {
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
        // A date typed digit by digit counts once it is complete (Enter, or the focus moved on);
        // a step with the arrows or the calendar counts at once.
        edit->setKeyboardTracking(false);
        connect(edit, &QDateEdit::dateChanged, this, &CHistoryWnd::Refresh);
    }
    range->addWidget(new QLabel("From:", this));
    range->addWidget(m_from);
    range->addWidget(new QLabel("To:", this));
    range->addWidget(m_to);
    range->addStretch();
    layout->addLayout(range);

    m_model = new CHistoryWndModel(this);
    m_records = new QTableView(this);
    m_records->setObjectName("Records");
    m_records->setModel(m_model);
    m_records->setSelectionMode(QAbstractItemView::NoSelection);
    m_records->setShowGrid(false);
    m_records->setWordWrap(false);
    m_records->verticalHeader()->hide();
    // Rows of one height: only those in view are ever measured or drawn.
    m_records->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_records->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Each column as wide as its longest text, measured once, not over the rows.
    const QStringList widest = {"0000-00-00 00:00:00", "0000-00-00 00:00:00", "0000:00:00",
                                "000000.00 MB", "000000.00 MB"};
    int listWidth =
        2 * m_records->frameWidth() + m_records->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < CHistoryWndModel::kColumns; ++column) {
        const QString title =
            m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        const int width = std::max(fontMetrics().horizontalAdvance(widest[column]),
                                   fontMetrics().horizontalAdvance(title)) +
                          20;
        m_records->setColumnWidth(column, width);
        listWidth += width;
    }
    m_records->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_records->horizontalHeader()->setStretchLastSection(false);
    m_records->horizontalHeader()->setSortIndicator(CHistoryWndModel::kStart, Qt::AscendingOrder);
    m_records->setSortingEnabled(true);
    layout->addWidget(m_records, 1);

    auto* totals = new QHBoxLayout;
    m_loading = new QLabel("Loading…", this);
    m_loading->setObjectName("Loading");
    m_loading->hide();
    m_downloaded = new QLabel(this);
    m_downloaded->setObjectName("TotalDownloaded");
    m_uploaded = new QLabel(this);
    m_uploaded->setObjectName("TotalUploaded");
    totals->addWidget(m_loading);
    totals->addWidget(m_downloaded);
    totals->addWidget(m_uploaded);
    totals->addStretch();
    layout->addLayout(totals);

    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    auto* view = new QChartView(m_chart, this);
    view->setObjectName("Chart");
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(220);
    layout->addWidget(view, 1);
    // Every column in view.
    const QMargins margins = layout->contentsMargins();
    resize(std::max(640, listWidth + margins.left() + margins.right()), 560);

    m_listener = m_history->Listen([this] {
        if (!Loading()) {
            Refresh();  // a reading that comes in is shown by Read
        }
    });
    if (!m_history->Loaded()) {
        StartReading();
    }
}

CHistoryWnd::~CHistoryWnd() {
    m_history->StopListening(m_listener);
    // The reader posts to this window: it ends before the window does.
    m_reader.request_stop();
    if (m_reader.joinable()) {
        m_reader.join();
    }
}

bool CHistoryWnd::Loading() const {
    return !m_loading->isHidden();
}

bool CHistoryWnd::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !Loading() && m_history->FileChanged()) {
        StartReading();
    }
    return QWidget::event(event);
}

void CHistoryWnd::StartReading() {
    m_loading->show();
    if (m_reader.joinable()) {
        m_reader.join();  // the last reading's thread, which has posted its result already
    }
    m_reader = std::jthread([this, file = m_history->File()](std::stop_token stop) {
        auto reading = ReadHistoryFile(file, stop);
        if (!reading) {
            return;  // the window goes
        }
        auto result = std::make_shared<HistoryReading>(std::move(*reading));
        QMetaObject::invokeMethod(
            this, [this, result] { Read(std::move(*result)); }, Qt::QueuedConnection);
    });
}

void CHistoryWnd::Read(HistoryReading reading) {
    m_history->Install(std::move(reading));
    m_loading->hide();
    if (m_spanAll) {
        m_spanAll = false;
        SpanAll();
    } else {
        Refresh();
    }
}

void CHistoryWnd::ShowAll() {
    if (Loading()) {
        m_spanAll = true;  // once the file is read
        const QDate today = QDate::currentDate();
        SetRange(today, today);
    } else {
        SpanAll();
    }
}

void CHistoryWnd::SpanAll() {
    const QDate today = QDate::currentDate();
    QDate first = today;
    QDate last = today;
    // The days are in order; those the date fields cannot show are left out.
    for (const DayTraffic& day : m_history->Index().DaysBetween(DayNumber(m_from->minimumDate()),
                                                                DayNumber(m_from->maximumDate()))) {
        first = std::min(first, DateOf(day.day));
        last = std::max(last, DateOf(day.day));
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
    const CTrafficIndex& index = m_history->Index();
    const auto [first, last] = index.RecordsOfDays(DayNumber(from), DayNumber(to));
    m_model->SetSlice(index, first, last);
    const DayTraffic totals = index.Totals(DayNumber(from), DayNumber(to));
    m_downloaded->setText("Total Downloaded : " + MegabytesText(totals.received));
    m_uploaded->setText("Total Uploaded : " + MegabytesText(totals.sent));
    ShowChart(from, to);
}

void CHistoryWnd::ShowChart(const QDate& from, const QDate& to) {
    // The bars: every day, month or year of the range, those without traffic as gaps.
    enum class Step { Day, Month, Year };
    const int months = (to.year() - from.year()) * 12 + to.month() - from.month() + 1;
    const Step step = from.daysTo(to) < kMaxChartedDays ? Step::Day
                      : months <= kMaxChartedMonths     ? Step::Month
                                                        : Step::Year;
    const auto bucket = [step](const QDate& day) {
        return step == Step::Day     ? day
               : step == Step::Month ? QDate(day.year(), day.month(), 1)
                                     : QDate(day.year(), 1, 1);
    };
    std::map<QDate, DayTraffic> bars;
    if (from <= to) {
        for (QDate day = bucket(from); day <= to; day = step == Step::Day     ? day.addDays(1)
                                                        : step == Step::Month ? day.addMonths(1)
                                                                              : day.addYears(1)) {
            bars.try_emplace(day);
        }
    }
    for (const DayTraffic& day : m_history->Index().DaysBetween(DayNumber(from), DayNumber(to))) {
        DayTraffic& bar = bars[bucket(DateOf(day.day))];
        bar.received += day.received;
        bar.sent += day.sent;
    }

    m_chart->removeAllSeries();
    for (QAbstractAxis* axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    m_chart->setTitle(step == Step::Day     ? "Traffic per day (MB)"
                      : step == Step::Month ? "Traffic per month (MB)"
                                            : "Traffic per year (MB)");
    auto* receivedBars = new QBarSet("Received");
    auto* sentBars = new QBarSet("Sent");
    QStringList labels;
    double highest = 0;
    const QString labelFormat = step == Step::Day     ? "MM-dd"
                                : step == Step::Month ? "yyyy-MM"
                                                      : "yyyy";
    for (const auto& [day, traffic] : bars) {
        receivedBars->append(InMegabytes(traffic.received));
        sentBars->append(InMegabytes(traffic.sent));
        highest = std::max({highest, InMegabytes(traffic.received), InMegabytes(traffic.sent)});
        labels.append(day.toString(labelFormat));
    }
    auto* series = new QBarSeries;
    series->append(receivedBars);
    series->append(sentBars);
    m_chart->addSeries(series);
    auto* dayAxis = new QBarCategoryAxis;
    dayAxis->append(labels);
    m_chart->addAxis(dayAxis, Qt::AlignBottom);
    series->attachAxis(dayAxis);
    // Round numbers: a range and ticks of 1, 2 or 5 times a power of ten.
    auto* sizeAxis = new QValueAxis;
    sizeAxis->setRange(0, highest > 0 ? highest : 1);
    sizeAxis->applyNiceNumbers();
    const double interval = (sizeAxis->max() - sizeAxis->min()) / (sizeAxis->tickCount() - 1);
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(interval) + 1e-9)));
    sizeAxis->setLabelFormat(QString("%.%1f").arg(decimals));
    m_chart->addAxis(sizeAxis, Qt::AlignLeft);
    series->attachAxis(sizeAxis);
}
