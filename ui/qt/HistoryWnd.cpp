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

#include "ui/qt/HistoryWndModel.h"

namespace {

QDate DateOf(const CalendarDay& day) {
    return QDate(day.year, static_cast<int>(day.month), static_cast<int>(day.day));
}

CalendarDay DayOf(const QDate& date) {
    return {date.year(), static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day())};
}

}  // namespace

CHistoryWnd::CHistoryWnd(QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_window(
          [this] {
              QMetaObject::invokeMethod(
                  this, [this] { m_window.OnReadingDone(); }, Qt::QueuedConnection);
          },
          [this] {
              if (m_bBuilt) {
                  Show();
              }
          }) {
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
        edit->setDateRange(DateOf(kFirstShownDay), DateOf(kLastShownDay));
        connect(edit, &QDateEdit::dateChanged, this,
                [this] { m_window.SetRange(DayOf(m_from->date()), DayOf(m_to->date())); });
    }
    range->addWidget(new QLabel("From:", this));
    range->addWidget(m_from);
    range->addWidget(new QLabel("To:", this));
    range->addWidget(m_to);
    range->addStretch();
    layout->addLayout(range);

    m_model = new CHistoryWndModel(m_window, this);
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

    m_bBuilt = true;
    Show();
}

CHistoryWnd::~CHistoryWnd() = default;

bool CHistoryWnd::Loading() const {
    return m_window.Loading();
}

bool CHistoryWnd::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        m_window.OnActivated();
    }
    return QWidget::event(event);
}

void CHistoryWnd::ShowAll() {
    m_window.ShowAll();
}

void CHistoryWnd::SetRange(const QDate& from, const QDate& to) {
    m_window.SetRange(DayOf(from), DayOf(to));
}

void CHistoryWnd::Refresh() {
    m_window.Refresh();
}

void CHistoryWnd::Show() {
    {
        const QSignalBlocker blockFrom(m_from);
        const QSignalBlocker blockTo(m_to);
        m_from->setDate(DateOf(m_window.From()));
        m_to->setDate(DateOf(m_window.To()));
    }
    m_model->Reset();
    m_loading->setVisible(m_window.Loading());
    m_downloaded->setText(QString::fromStdString(m_window.TotalDownloaded()));
    m_uploaded->setText(QString::fromStdString(m_window.TotalUploaded()));
    ShowChart();
}

void CHistoryWnd::ShowChart() {
    const HistoryChart& chart = m_window.Chart();
    m_chart->removeAllSeries();
    for (QAbstractAxis* axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    m_chart->setTitle(QString::fromStdString(chart.title));
    auto* receivedBars = new QBarSet("Received");
    auto* sentBars = new QBarSet("Sent");
    QStringList labels;
    for (const HistoryChart::Bar& bar : chart.bars) {
        receivedBars->append(bar.received);
        sentBars->append(bar.sent);
        labels.append(QString::fromStdString(bar.label));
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
    sizeAxis->setRange(0, chart.max);
    sizeAxis->setTickCount(chart.Ticks());
    sizeAxis->setLabelFormat(QString("%.%1f").arg(chart.decimals));
    m_chart->addAxis(sizeAxis, Qt::AlignLeft);
    series->attachAxis(sizeAxis);
}
