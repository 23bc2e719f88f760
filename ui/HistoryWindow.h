#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CTrafficHistory;
struct HistoryReading;
struct TrafficRecord;

// A day of the calendar (proleptic Gregorian).
struct CalendarDay {
    int year = 1601;
    unsigned month = 1;
    unsigned day = 1;
    bool operator==(const CalendarDay&) const = default;
};
// Days since 1 January 1601, as the History counts them (DayOf), and back.
std::uint32_t DayNumberOf(const CalendarDay& day);
CalendarDay CalendarDayOf(std::uint32_t dayNumber);
// The local date now.
CalendarDay Today();
// The days a date field can show: 1753 to 9999, where the platforms' calendars agree.
inline constexpr CalendarDay kFirstShownDay{1753, 1, 1};
inline constexpr CalendarDay kLastShownDay{9999, 12, 31};

// The History window's bar chart: the traffic per day, month or year of the range.
struct HistoryChart {
    struct Bar {
        std::string label;    // "MM-dd", "yyyy-MM" or "yyyy"
        double received = 0;  // MB
        double sent = 0;
    };
    std::string title;
    std::vector<Bar> bars;
    // The value axis: from 0 to max in ticks of step (1, 2 or 5 times a power of ten), its labels
    // with as many decimals as the step has.
    double max = 1;
    double step = 0.2;
    int decimals = 1;
    int Ticks() const;  // the labelled values, 0 and max included
};

// The traffic history window, free of any toolkit: the records of the History file whose start
// falls between two dates, sortable by any column, their totals, and their bar chart. The file
// is read on a thread of the window's own (Loading() meanwhile), again only when another program
// changed it (OnActivated); records added while the window is open show at once. Only the
// window's thread calls it; the view draws what it says after each change.
class CHistoryWindow {
  public:
    enum Column { kStart, kEnd, kDuration, kReceived, kSent, kColumns };

    // wake is called on the reading thread once a reading is done: the view then calls
    // OnReadingDone on the window's thread. changed is called on the window's thread whenever
    // what the window shows has changed.
    CHistoryWindow(std::function<void()> wake, std::function<void()> changed);
    // Ends the reading thread first: wake is never called after this.
    ~CHistoryWindow();
    CHistoryWindow(const CHistoryWindow&) = delete;
    CHistoryWindow& operator=(const CHistoryWindow&) = delete;

    void OnReadingDone();
    // The window came to the front: the file is read again if another program changed it.
    void OnActivated();
    bool Loading() const { return m_bLoading; }

    // Sets the range to span every record up to today (once the file is read).
    void ShowAll();
    void SetRange(const CalendarDay& from, const CalendarDay& to);
    const CalendarDay& From() const { return m_from; }
    const CalendarDay& To() const { return m_to; }
    // Shows the records of the range as the history holds them now.
    void Refresh();

    static const char* Title(int column);
    // Numbers stand at the right of their column, under a header that stands there too.
    static bool IsNumber(int column);
    void Sort(int column, bool descending);
    int SortColumn() const { return m_sortColumn; }
    bool SortDescending() const { return m_bDescending; }

    std::size_t RowCount() const { return m_count; }
    std::string Cell(std::size_t row, int column) const;
    const TrafficRecord& RecordAt(std::size_t row) const;

    const std::string& TotalDownloaded() const { return m_totalDownloaded; }
    const std::string& TotalUploaded() const { return m_totalUploaded; }
    const HistoryChart& Chart() const { return m_chart; }

  private:
    void StartReading();
    void SpanAll();
    void Order();
    void MakeChart(std::uint32_t from, std::uint32_t to);

    std::function<void()> m_wake;
    std::function<void()> m_changed;
    std::shared_ptr<CTrafficHistory> m_history;
    int m_listener = -1;
    bool m_bLoading = false;
    bool m_bSpanAll = false;
    CalendarDay m_from;
    CalendarDay m_to;
    // The records shown: a slice of the history's index, in the order of a column.
    std::size_t m_first = 0;
    std::size_t m_count = 0;
    int m_sortColumn = kStart;
    bool m_bDescending = false;
    // Positions in the slice in the order of another column; empty when sorted by start.
    std::vector<std::uint32_t> m_order;
    std::string m_totalDownloaded;
    std::string m_totalUploaded;
    HistoryChart m_chart;
    std::mutex m_readingMutex;
    std::unique_ptr<HistoryReading> m_reading;  // done, not yet installed
    std::jthread m_reader;                      // last: it ends first
};
