#include "ui/HistoryWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>

#include "stores/HistoryFile.h"
#include "stores/TrafficHistory.h"
#include "ui/StatisticsText.h"

namespace {

constexpr std::uint64_t kTicksPerSecond = 10'000'000;
// Up to this many days a bar per day, up to this many months a bar per month, beyond a bar per
// year: enough bars to read, few enough to draw at once.
constexpr std::int64_t kMaxChartedDays = 62;
constexpr int kMaxChartedMonths = 120;

std::string TwoDigits(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02u", value % 100);
    return text;
}

std::string YearText(int year) {
    return std::to_string(year);
}

// A record's times are local wall-clock times counted from 1601 in units of 100 ns; they are
// shown as they are, without any time-zone conversion: "yyyy-MM-dd hh:mm:ss".
std::string Stamp(const FILETIME& time) {
    const std::uint64_t seconds = FileTimeTicks(time) / kTicksPerSecond;
    const CalendarDay day = CalendarDayOf(static_cast<std::uint32_t>(seconds / 86400));
    const auto second = static_cast<unsigned>(seconds % 86400);
    return YearText(day.year) + '-' + TwoDigits(day.month) + '-' + TwoDigits(day.day) + ' ' +
           TwoDigits(second / 3600) + ':' + TwoDigits(second / 60 % 60) + ':' +
           TwoDigits(second % 60);
}

double InMegabytes(std::uint64_t bytes) {
    return static_cast<double>(bytes) / 1048576.0;
}

std::string MegabytesText(std::uint64_t bytes) {
    const auto clamped = static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, INT64_MAX));
    return FormatMegabytes(clamped).value_or("");
}

// "%.2f" in the largest of MB, GB and TB (of 1024) that leaves at least "1.00": 1023.999 MB
// reads "1.00 GB", not "1024.00 MB".
std::string TrafficText(std::uint64_t bytes) {
    static const char* const kUnits[] = {"MB", "GB", "TB"};
    double amount = InMegabytes(bytes);
    std::size_t unit = 0;
    while (unit + 1 < std::size(kUnits) && amount >= 1024 - 0.005) {
        amount /= 1024;
        ++unit;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %s", amount, kUnits[unit]);
    return text;
}

CalendarDay FirstOfMonth(const CalendarDay& day) {
    return {day.year, day.month, 1};
}

CalendarDay NextMonth(const CalendarDay& day) {
    return day.month == 12 ? CalendarDay{day.year + 1, 1, 1}
                           : CalendarDay{day.year, day.month + 1, 1};
}

// An axis from 0 past highest in round steps, about five of them.
void RoundAxis(double highest, HistoryChart& chart) {
    if (highest <= 0) {
        highest = 1;
    }
    const double rough = highest / 5;
    const double scale = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10 * scale;
    for (const double mantissa : {1.0, 2.0, 5.0}) {
        if (rough <= mantissa * scale * (1 + 1e-9)) {
            step = mantissa * scale;
            break;
        }
    }
    chart.step = step;
    chart.max = std::ceil(highest / step - 1e-9) * step;
    chart.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
}

const char* MonthName(unsigned month) {
    static const char* const kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return kNames[(month - 1) % 12];
}

unsigned DaysInMonth(const CalendarDay& day) {
    return static_cast<unsigned>(std::chrono::year_month_day_last{
        std::chrono::year{day.year} / std::chrono::month{day.month} / std::chrono::last}
                                     .day());
}

enum class Step { Day, Month, Year };

// Every n-th bar of the calendar carries a label, n the first of its steps that leaves at most
// kMostLabels (a day of the month, a month, a year that is a multiple of n), so that two labels
// stand at least n bars apart.
int LabelEvery(Step step, std::size_t bars) {
    static const std::vector<int> kDays = {1, 2, 3, 5, 10, 15};
    static const std::vector<int> kMonths = {1, 2, 3, 4, 6, 12};
    static const std::vector<int> kYears = {1,   2,   5,    10,   20,   50,   100,
                                            200, 500, 1000, 2000, 5000, 10000};
    const std::vector<int>& steps = step == Step::Day     ? kDays
                                    : step == Step::Month ? kMonths
                                                          : kYears;
    for (const int every : steps) {
        if ((bars + static_cast<std::size_t>(every) - 1) / static_cast<std::size_t>(every) <=
            static_cast<std::size_t>(HistoryChart::kMostLabels)) {
            return every;
        }
    }
    return steps.back();
}

// The label of the bar that begins on date; empty for a bar without one.
std::string BarLabel(Step step, const CalendarDay& date, int every) {
    const auto n = static_cast<unsigned>(every);
    switch (step) {
        case Step::Day:
            if (date.day == 1) {
                return MonthName(date.month);
            }
            // The last labels of a month leave room for the next month's first.
            return (date.day - 1) % n == 0 && date.day + n <= DaysInMonth(date) + 1
                       ? std::to_string(date.day)
                       : std::string();
        case Step::Month:
            if ((date.month - 1) % n != 0) {
                return {};
            }
            return date.month == 1 ? YearText(date.year) : MonthName(date.month);
        default:
            return date.year % every == 0 ? YearText(date.year) : std::string();
    }
}

}  // namespace

int HistoryChart::Ticks() const {
    return static_cast<int>(std::lround(max / step)) + 1;
}

CHistoryWindow::CHistoryWindow(std::function<void()> wake, std::function<void(Change)> changed)
    : m_changed(std::move(changed)),
      m_history(SharedTrafficHistory()),
      m_from(Today()),
      m_to(m_from),
      m_reader(std::move(wake)) {
    m_listener = m_history->Listen([this](CTrafficHistory::Change change) {
        if (m_bInstalling) {
            return;
        }
        if (change == CTrafficHistory::Change::Running) {
            Summarise();
            m_changed(Change::Summary);
        } else {
            Refresh();  // the rows stand on the index, which has just changed
        }
    });
    if (!m_history->Loaded()) {
        StartReading();
    }
}

CHistoryWindow::~CHistoryWindow() {
    m_history->StopListening(m_listener);
}

void CHistoryWindow::StartReading() {
    m_bLoading = true;
    m_reader.Start(m_history->File());
}

void CHistoryWindow::OnReadingDone() {
    const std::unique_ptr<HistoryReading> reading = m_reader.Take();
    if (!reading) {
        return;
    }
    m_bLoading = false;
    m_bInstalling = true;  // shown once, below
    m_history->Install(std::move(*reading));
    m_bInstalling = false;
    if (m_bSpanAll) {
        m_bSpanAll = false;
        SpanAll();
    } else {
        Refresh();
    }
}

void CHistoryWindow::OnActivated() {
    if (!m_bLoading && m_history->FileChanged()) {
        StartReading();
        m_changed(Change::Summary);  // "Loading…"
    }
}

void CHistoryWindow::ShowAll() {
    if (m_bLoading) {
        m_bSpanAll = true;  // once the file is read
        SetRange(Today(), Today());
    } else {
        SpanAll();
    }
}

void CHistoryWindow::SpanAll() {
    CalendarDay first = Today();
    CalendarDay last = first;
    // The days are in order; those a date field cannot show are left out.
    const auto days =
        m_history->Index().DaysBetween(DayNumberOf(kFirstShownDay), DayNumberOf(kLastShownDay));
    if (!days.empty()) {
        first = CalendarDayOf(std::min(DayNumberOf(first), days.front().day));
        last = CalendarDayOf(std::max(DayNumberOf(last), days.back().day));
    }
    SetRange(first, last);
}

void CHistoryWindow::SetRange(const CalendarDay& from, const CalendarDay& to) {
    m_from = from;
    m_to = to;
    Refresh();
}

void CHistoryWindow::Refresh() {
    const auto [first, last] =
        m_history->Index().RecordsOfDays(DayNumberOf(m_from), DayNumberOf(m_to));
    m_first = first;
    m_count = last - first;
    Order();
    Summarise();
    m_changed(Change::Rows);
}

void CHistoryWindow::Summarise() {
    const std::uint32_t from = DayNumberOf(m_from);
    const std::uint32_t to = DayNumberOf(m_to);
    const std::optional<TrafficRecord>& running = m_history->Running();
    m_bRunningShown = running && DayOf(running->ftStart) >= from && DayOf(running->ftStart) <= to;
    const DayTraffic totals = m_history->Index().Totals(from, to);
    const std::uint64_t received = totals.received + (m_bRunningShown ? running->dwReceived : 0);
    const std::uint64_t sent = totals.sent + (m_bRunningShown ? running->dwSent : 0);
    m_totalDownloaded = "Total Downloaded : " + TrafficText(received);
    m_totalUploaded = "Total Uploaded : " + TrafficText(sent);
    MakeChart(from, to);
}

const char* CHistoryWindow::Title(int column) {
    static const char* const kTitles[kColumns] = {"Start", "End", "Duration", "Received", "Sent"};
    return column >= 0 && column < kColumns ? kTitles[column] : "";
}

bool CHistoryWindow::IsNumber(int column) {
    return column == kDuration || column == kReceived || column == kSent;
}

void CHistoryWindow::Sort(int column, bool descending) {
    m_sortColumn = column;
    m_bDescending = descending;
    Order();
    m_changed(Change::Order);
}

// The columns after the start are the index's keys, in their order.
static_assert(static_cast<int>(RecordKey::End) == CHistoryWindow::kEnd - 1 &&
              static_cast<int>(RecordKey::Sent) == CHistoryWindow::kSent - 1);

void CHistoryWindow::Order() {
    m_rows = {};
    if (m_sortColumn > kStart && m_sortColumn < kColumns) {
        const CTrafficIndex& index = m_history->Index();
        const std::vector<std::uint32_t>& order =
            index.Order(static_cast<RecordKey>(m_sortColumn - 1));
        if (!order.empty() && m_count < index.Records().size()) {
            // The range's part of the column's order: one pass over it, no sort.
            m_filtered.clear();
            m_filtered.reserve(m_count);
            for (const std::uint32_t position : order) {
                if (position - m_first < m_count) {  // from m_first to before m_first + m_count
                    m_filtered.push_back(position);
                }
            }
            m_rows = m_filtered;
            return;
        }
        m_rows = order;  // every record, or empty: the start's order
    }
    m_filtered = {};
}

const TrafficRecord& CHistoryWindow::RecordAt(std::size_t row) const {
    if (row >= m_count) {
        return *m_history->Running();
    }
    const std::size_t at = m_bDescending ? m_count - 1 - row : row;
    return m_history->Index().Records()[m_rows.empty() ? m_first + at : m_rows[at]];
}

std::string CHistoryWindow::Cell(std::size_t row, int column) const {
    if (row >= RowCount()) {
        return {};
    }
    const TrafficRecord& record = RecordAt(row);
    const bool running = row == m_count;
    switch (column) {
        case kStart:
            return Stamp(record.ftStart);
        case kEnd:
            return running ? "(running)" : Stamp(record.ftEnd);
        case kDuration: {
            // A record whose end lies before its start has no duration to show.
            const std::int64_t seconds = DurationSeconds(record);
            return seconds >= 0 ? FormatDuration(seconds) : "-";
        }
        case kReceived:
            return MegabytesText(record.dwReceived);
        case kSent:
            return MegabytesText(record.dwSent);
        default:
            return {};
    }
}

void CHistoryWindow::MakeChart(std::uint32_t from, std::uint32_t to) {
    // The bars: every day, month or year of the range, those without traffic as gaps.
    const int months = (m_to.year - m_from.year) * 12 + static_cast<int>(m_to.month) -
                       static_cast<int>(m_from.month) + 1;
    const Step step = static_cast<std::int64_t>(to) - from < kMaxChartedDays ? Step::Day
                      : months <= kMaxChartedMonths                          ? Step::Month
                                                                             : Step::Year;
    const auto bucket = [step](std::uint32_t day) {
        const CalendarDay date = CalendarDayOf(day);
        return step == Step::Day     ? day
               : step == Step::Month ? DayNumberOf(FirstOfMonth(date))
                                     : DayNumberOf({date.year, 1, 1});
    };
    const auto next = [step](std::uint32_t day) {
        const CalendarDay date = CalendarDayOf(day);
        return step == Step::Day     ? day + 1
               : step == Step::Month ? DayNumberOf(NextMonth(date))
                                     : DayNumberOf({date.year + 1, 1, 1});
    };
    std::map<std::uint32_t, DayTraffic> bars;
    if (from <= to) {
        for (std::uint32_t day = bucket(from); day <= to; day = next(day)) {
            bars.try_emplace(day);
        }
    }
    const auto add = [&](std::uint32_t day, std::uint64_t received, std::uint64_t sent) {
        DayTraffic& bar = bars[bucket(day)];
        bar.received += received;
        bar.sent += sent;
    };
    for (const DayTraffic& day : m_history->Index().DaysBetween(from, to)) {
        add(day.day, day.received, day.sent);
    }
    if (m_bRunningShown) {
        const TrafficRecord& running = *m_history->Running();
        add(DayOf(running.ftStart), running.dwReceived, running.dwSent);
    }

    m_chart = {};
    m_chart.title = step == Step::Day     ? "Traffic per day (MB)"
                    : step == Step::Month ? "Traffic per month (MB)"
                                          : "Traffic per year (MB)";
    const int every = LabelEvery(step, bars.size());
    double highest = 0;
    for (const auto& [day, traffic] : bars) {
        HistoryChart::Bar bar;
        bar.label = BarLabel(step, CalendarDayOf(day), every);
        bar.received = InMegabytes(traffic.received);
        bar.sent = InMegabytes(traffic.sent);
        highest = std::max({highest, bar.received, bar.sent});
        m_chart.bars.push_back(std::move(bar));
    }
    RoundAxis(highest, m_chart);
}
