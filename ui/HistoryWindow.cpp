#include "ui/HistoryWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>

#include "stores/HistoryFile.h"
#include "stores/TrafficHistory.h"
#include "ui/StatisticsText.h"

namespace {

constexpr std::uint64_t kTicksPerSecond = 10'000'000;
// Up to this many days a bar per day, up to this many months a bar per month, beyond a bar per
// year: enough bars to read, few enough to draw at once.
constexpr std::int64_t kMaxChartedDays = 62;
constexpr int kMaxChartedMonths = 120;

const std::chrono::sys_days kDayZero{std::chrono::year{1601} / 1 / 1};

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

// Whole seconds; negative for a record whose end lies before its start (a clock set back).
std::int64_t Seconds(const TrafficRecord& record) {
    return static_cast<std::int64_t>(FileTimeTicks(record.ftEnd) / kTicksPerSecond) -
           static_cast<std::int64_t>(FileTimeTicks(record.ftStart) / kTicksPerSecond);
}

double InMegabytes(std::uint64_t bytes) {
    return static_cast<double>(bytes) / 1048576.0;
}

std::string MegabytesText(std::uint64_t bytes) {
    const auto clamped = static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, INT64_MAX));
    return FormatMegabytes(clamped).value_or("");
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

}  // namespace

std::uint32_t DayNumberOf(const CalendarDay& day) {
    const std::chrono::sys_days date{std::chrono::year{day.year} / std::chrono::month{day.month} /
                                     std::chrono::day{day.day}};
    return static_cast<std::uint32_t>((date - kDayZero).count());
}

CalendarDay CalendarDayOf(std::uint32_t dayNumber) {
    const std::chrono::year_month_day date{kDayZero + std::chrono::days{dayNumber}};
    return {static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
            static_cast<unsigned>(date.day())};
}

CalendarDay Today() {
    const SYSTEMTIME now = GetLocalTime();
    return {now.wYear, now.wMonth, now.wDay};
}

int HistoryChart::Ticks() const {
    return static_cast<int>(std::lround(max / step)) + 1;
}

CHistoryWindow::CHistoryWindow(std::function<void()> wake, std::function<void()> changed)
    : m_wake(std::move(wake)),
      m_changed(std::move(changed)),
      m_history(SharedTrafficHistory()),
      m_from(Today()),
      m_to(m_from) {
    m_listener = m_history->Listen([this] {
        if (!m_bLoading) {
            Refresh();  // a reading that comes in is shown by OnReadingDone
        }
    });
    if (!m_history->Loaded()) {
        StartReading();
    }
}

CHistoryWindow::~CHistoryWindow() {
    m_history->StopListening(m_listener);
    m_reader.request_stop();
    if (m_reader.joinable()) {
        m_reader.join();
    }
}

void CHistoryWindow::StartReading() {
    m_bLoading = true;
    if (m_reader.joinable()) {
        m_reader.join();  // the last reading's thread, which is done already
    }
    m_reader = std::jthread([this, file = m_history->File()](std::stop_token stop) {
        auto reading = ReadHistoryFile(file, stop);
        if (!reading) {
            return;  // the window goes
        }
        {
            std::lock_guard lock(m_readingMutex);
            m_reading = std::make_unique<HistoryReading>(std::move(*reading));
        }
        m_wake();
    });
}

void CHistoryWindow::OnReadingDone() {
    std::unique_ptr<HistoryReading> reading;
    {
        std::lock_guard lock(m_readingMutex);
        reading = std::move(m_reading);
    }
    if (!reading) {
        return;
    }
    m_history->Install(std::move(*reading));
    m_bLoading = false;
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
        m_changed();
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
    const std::uint32_t from = DayNumberOf(m_from);
    const std::uint32_t to = DayNumberOf(m_to);
    const CTrafficIndex& index = m_history->Index();
    const auto [first, last] = index.RecordsOfDays(from, to);
    m_first = first;
    m_count = last - first;
    Order();
    const DayTraffic totals = index.Totals(from, to);
    m_totalDownloaded = "Total Downloaded : " + MegabytesText(totals.received);
    m_totalUploaded = "Total Uploaded : " + MegabytesText(totals.sent);
    MakeChart(from, to);
    m_changed();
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
    m_changed();
}

void CHistoryWindow::Order() {
    m_order.clear();
    if (m_sortColumn == kStart) {
        return;  // the index's own order, read forwards or backwards
    }
    m_order.resize(m_count);
    std::iota(m_order.begin(), m_order.end(), 0u);
    const TrafficRecord* records = m_history->Index().Records().data() + m_first;
    const auto sortBy = [&](auto field) {
        // Equal values keep the order of their start.
        std::stable_sort(m_order.begin(), m_order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return m_bDescending ? field(records[b]) < field(records[a])
                                 : field(records[a]) < field(records[b]);
        });
    };
    switch (m_sortColumn) {
        case kEnd:
            sortBy([](const TrafficRecord& r) { return FileTimeTicks(r.ftEnd); });
            break;
        case kDuration:
            sortBy([](const TrafficRecord& r) { return Seconds(r); });
            break;
        case kReceived:
            sortBy([](const TrafficRecord& r) { return r.dwReceived; });
            break;
        default:
            sortBy([](const TrafficRecord& r) { return r.dwSent; });
            break;
    }
}

const TrafficRecord& CHistoryWindow::RecordAt(std::size_t row) const {
    std::size_t position = row;
    if (!m_order.empty()) {
        position = m_order[row];
    } else if (m_bDescending) {
        position = m_count - 1 - row;
    }
    return m_history->Index().Records()[m_first + position];
}

std::string CHistoryWindow::Cell(std::size_t row, int column) const {
    if (row >= m_count) {
        return {};
    }
    const TrafficRecord& record = RecordAt(row);
    switch (column) {
        case kStart:
            return Stamp(record.ftStart);
        case kEnd:
            return Stamp(record.ftEnd);
        case kDuration: {
            // A record whose end lies before its start has no duration to show.
            const std::int64_t seconds = Seconds(record);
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
    enum class Step { Day, Month, Year };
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
    for (const DayTraffic& day : m_history->Index().DaysBetween(from, to)) {
        DayTraffic& bar = bars[bucket(day.day)];
        bar.received += day.received;
        bar.sent += day.sent;
    }

    m_chart = {};
    m_chart.title = step == Step::Day     ? "Traffic per day (MB)"
                    : step == Step::Month ? "Traffic per month (MB)"
                                          : "Traffic per year (MB)";
    double highest = 0;
    for (const auto& [day, traffic] : bars) {
        const CalendarDay date = CalendarDayOf(day);
        HistoryChart::Bar bar;
        bar.label = step == Step::Day     ? TwoDigits(date.month) + '-' + TwoDigits(date.day)
                    : step == Step::Month ? YearText(date.year) + '-' + TwoDigits(date.month)
                                          : YearText(date.year);
        bar.received = InMegabytes(traffic.received);
        bar.sent = InMegabytes(traffic.sent);
        highest = std::max({highest, bar.received, bar.sent});
        m_chart.bars.push_back(std::move(bar));
    }
    RoundAxis(highest, m_chart);
}
