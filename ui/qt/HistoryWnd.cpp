/*
 * The Qt face of the history window. CHistoryWindow holds the records, range, totals and chart
 * data; this widget builds the date fields, table, total labels and bar chart, and redraws them
 * from it. The behaviour calls back in two ways: once when reading is done, which is queued onto
 * the widget's thread, and with a Change whenever what it shows changes. Show turns each Change
 * into a model update, new label texts and, except for a reorder, a rebuilt chart. User input
 * flows the other way, from the date fields and the table's sort into the behaviour.
 */
#include "ui/qt/HistoryWnd.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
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
              // Queued, so OnReadingDone runs in this widget's event loop and not on the thread
              // that reports the end of reading.
              QMetaObject::invokeMethod(
                  this, [this] { m_window.OnReadingDone(); }, Qt::QueuedConnection);
          },
          [this](CHistoryWindow::Change change) {
              // Changes that come before the widgets exist are dropped; the explicit Show at the
              // end of the constructor catches up with them.
              if (m_bBuilt) {
                  Show(change);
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
        // Dates outside the shown days can be neither typed nor picked.
        edit->setDateRange(DateOf(kFirstShownDay), DateOf(kLastShownDay));
        // Either field's change sends both dates, so the range is always set as a pair.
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
    // The font's height plus 6 pixels of room.
    m_records->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Each column as wide as its longest text, measured once, not over the rows.
    const QStringList widest = {"0000-00-00 00:00:00", "0000-00-00 00:00:00", "0000:00:00",
                                "000000.00 MB", "000000.00 MB"};
    // Starts with both frame edges and the vertical scroll bar, so the total is the width that
    // shows every column without horizontal scrolling.
    int listWidth =
        2 * m_records->frameWidth() + m_records->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < CHistoryWndModel::kColumns; ++column) {
        const QString title =
            m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // For example, if the sample date measures 130 pixels and the title 35, the column is 130
        // + 20 = 150 wide.
        const int width = std::max(fontMetrics().horizontalAdvance(widest[column]),
                                   fontMetrics().horizontalAdvance(title)) +
                          20;
        m_records->setColumnWidth(column, width);
        listWidth += width;
    }
    m_records->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_records->horizontalHeader()->setStretchLastSection(false);
    // The indicator is set before sorting is enabled, because enabling sorts at once by the
    // indicator's column and order.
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
    // The chart is given enough height for its bars, axis and legend to stay readable.
    view->setMinimumHeight(220);
    // Room for every label of the bars, whole and apart (HistoryChart::kMostLabels), beside the
    // value axis.
    view->setMinimumWidth(HistoryChart::kMostLabels *
                              (fontMetrics().horizontalAdvance("0000") + 8) +
                          fontMetrics().horizontalAdvance("000000.0") + 40);
    layout->addWidget(view, 1);
    // The plot area moves with each resize and axis change, so the labels are placed again each
    // time.
    connect(m_chart, &QChart::plotAreaChanged, this, [this] { PlaceBarLabels(); });
    // Every column in view.
    const QMargins margins = layout->contentsMargins();
    // At least 640 pixels wide, and 560 high.
    resize(std::max(640, listWidth + margins.left() + margins.right()), 560);

    // From here on the behaviour's changes are shown; this first Show draws the rows as they are
    // now.
    m_bBuilt = true;
    Show(CHistoryWindow::Change::Rows);
    // The list, which shows no cursor: a date field's would blink for as long as the window is
    // open.
    m_records->setFocus();
}

CHistoryWnd::~CHistoryWnd() = default;

bool CHistoryWnd::Loading() const {
    return m_window.Loading();
}

bool CHistoryWnd::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        // Each activation lets the behaviour check the file again.
        m_window.OnActivated();
    }
    return QWidget::event(event);
}

void CHistoryWnd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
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

void CHistoryWnd::Show(CHistoryWindow::Change change) {
    if (change == CHistoryWindow::Change::Rows) {
        // Signals are blocked so that setting the fields to the behaviour's range does not send
        // that range back through SetRange.
        const QSignalBlocker blockFrom(m_from);
        const QSignalBlocker blockTo(m_to);
        m_from->setDate(DateOf(m_window.From()));
        m_to->setDate(DateOf(m_window.To()));
    }
    // The model comes first, then the loading state and the totals.
    m_model->Changed(change);
    m_loading->setVisible(m_window.Loading());
    m_downloaded->setText(QString::fromStdString(m_window.TotalDownloaded()));
    m_uploaded->setText(QString::fromStdString(m_window.TotalUploaded()));
    // A new order moves only list rows; the chart stays as it is.
    if (change != CHistoryWindow::Change::Order) {
        ShowChart();
    }
}

void CHistoryWnd::ShowChart() {
    const HistoryChart& chart = m_window.Chart();
    // Rebuilt from scratch: the series, both axes and the old labels are removed and freed before
    // new ones are made.
    m_chart->removeAllSeries();
    for (QAbstractAxis* axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    for (const auto& [bar, label] : m_barLabels) {
        delete label;
    }
    m_barLabels.clear();
    m_chart->setTitle(QString::fromStdString(chart.title));
    auto* receivedBars = new QBarSet("Received");
    auto* sentBars = new QBarSet("Sent");
    QStringList categories;  // one for each bar, as the axis wants them: different
    for (const HistoryChart::Bar& bar : chart.bars) {
        receivedBars->append(bar.received);
        sentBars->append(bar.sent);
        // The names "0", "1", "2" … are distinct, as the category axis needs; the visible labels
        // are separate text items.
        categories.append(QString::number(categories.size()));
    }
    m_bars = new QBarSeries;
    m_bars->append(receivedBars);
    m_bars->append(sentBars);
    m_chart->addSeries(m_bars);
    auto* barAxis = new QBarCategoryAxis;
    barAxis->append(categories);
    barAxis->setLabelsVisible(false);
    barAxis->setGridLineVisible(false);
    // An unseen title in the labels' font keeps a line under the bars for them.
    barAxis->setTitleFont(barAxis->labelsFont());
    barAxis->setTitleBrush(Qt::transparent);
    barAxis->setTitleText("0");
    m_chart->addAxis(barAxis, Qt::AlignBottom);
    m_bars->attachAxis(barAxis);
    auto* sizeAxis = new QValueAxis;
    // The value axis runs from 0 to the chart's max, with the behaviour's tick count.
    sizeAxis->setRange(0, chart.max);
    sizeAxis->setTickCount(chart.Ticks());
    // For example, decimals 1 gives the format "%.1f".
    sizeAxis->setLabelFormat(QString("%.%1f").arg(chart.decimals));
    m_chart->addAxis(sizeAxis, Qt::AlignLeft);
    m_bars->attachAxis(sizeAxis);
    for (std::size_t i = 0; i < chart.bars.size(); ++i) {
        // A bar with an empty label gets no text item.
        if (!chart.bars[i].label.empty()) {
            auto* label =
                new QGraphicsSimpleTextItem(QString::fromStdString(chart.bars[i].label), m_chart);
            label->setFont(barAxis->labelsFont());
            label->setBrush(barAxis->labelsBrush());
            m_barLabels.emplace_back(static_cast<int>(i), label);
        }
    }
    // Placed now as well, since the plot area may not change after a rebuild.
    PlaceBarLabels();
}

void CHistoryWnd::PlaceBarLabels() {
    // Labels start 4 pixels below the plot area.
    const qreal top = m_chart->plotArea().bottom() + 4;
    for (const auto& [bar, label] : m_barLabels) {
        // The bar's middle in scene coordinates: a label 30 pixels wide, under a middle at 200,
        // starts at x = 185.
        const qreal middle = m_chart->mapToPosition(QPointF(bar, 0), m_bars).x();
        label->setPos(middle - label->boundingRect().width() / 2, top);
    }
}
