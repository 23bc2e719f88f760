#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "stores/CalendarDay.h"
#include "ui/HistoryReader.h"

class CTrafficHistory;
struct TrafficRecord;

// The days a date field can show: 1753 to 9999, where the platforms' calendars agree.
inline constexpr CalendarDay kFirstShownDay{1753, 1, 1};
inline constexpr CalendarDay kLastShownDay{9999, 12, 31};

// The History window's bar chart: the traffic per day, month or year of the range.
struct HistoryChart {
    // At most about this many bars carry a label, each of at most four characters ("Dec", "12",
    // "2027"), never two nearer than the width of the bars divided by this: a view that gives
    // the chart that many times a label's width shows every label whole.
    static constexpr int kMostLabels = 16;

    struct Bar {
        // Empty for most bars of a long range: a day of the month ("12", a month's first day
        // by the month's name, "Dec"), a month by its name (January by its year, "2027"), a year.
        std::string label;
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
// falls between two dates, sortable by any column, the connection that is up as the last row,
// their totals, and their bar chart. The file is read and indexed on a thread of the window's
// own (Loading() meanwhile), again only when another program changed it (OnActivated); records
// added while the window is open show at once. Sorting takes the index's order of the column and
// a range step filters it: no sort on the window's thread. Only the window's thread calls it; the
// view draws what it says after each change.
class CHistoryWindow {
  public:
    enum Column { kStart, kEnd, kDuration, kReceived, kSent, kColumns };
    // What a change touched, so that a view redraws no more than that.
    enum class Change {
        Rows,     // other rows (and all else)
        Order,    // the same rows in another order
        Summary,  // the totals, the chart and the running connection's row (there or not)
    };

    // wake is called on the reading thread once a reading is done: the view then calls
    // OnReadingDone on the window's thread. changed is called on the window's thread whenever
    // what the window shows has changed.
    CHistoryWindow(std::function<void()> wake, std::function<void(Change)> changed);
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
    // Descending is the ascending order turned round, equal values too (newest first).
    void Sort(int column, bool descending);
    int SortColumn() const { return m_sortColumn; }
    bool SortDescending() const { return m_bDescending; }

    // The range's records in the sort order, then the running connection if it started in the
    // range: its end reads "(running)", its duration and bytes are those so far.
    std::size_t RowCount() const { return m_count + (m_bRunningShown ? 1 : 0); }
    std::string Cell(std::size_t row, int column) const;
    const TrafficRecord& RecordAt(std::size_t row) const;

    // The range's traffic, the running connection's included: "Total Downloaded : 1.50 GB", in
    // MB, GB or TB (of 1024) as the amount has it.
    const std::string& TotalDownloaded() const { return m_totalDownloaded; }
    const std::string& TotalUploaded() const { return m_totalUploaded; }
    const HistoryChart& Chart() const { return m_chart; }

  private:
    void StartReading();
    void SpanAll();
    // The range's rows in the sort order.
    void Order();
    // The totals and the chart of the range, the running connection included.
    void Summarise();
    void MakeChart(std::uint32_t from, std::uint32_t to);

    std::function<void(Change)> m_changed;
    std::shared_ptr<CTrafficHistory> m_history;
    int m_listener = -1;
    bool m_bLoading = false;
    bool m_bInstalling = false;  // a reading: the rows are made once it is in
    bool m_bSpanAll = false;
    CalendarDay m_from;
    CalendarDay m_to;
    // The records shown: a slice of the history's index, in the order of a column.
    std::size_t m_first = 0;
    std::size_t m_count = 0;
    int m_sortColumn = kStart;
    bool m_bDescending = false;
    // Positions in the index in the order of another column (the index's own order of it, or the
    // range's part of it in m_filtered); empty when that is the start's order.
    std::span<const std::uint32_t> m_rows;
    std::vector<std::uint32_t> m_filtered;
    bool m_bRunningShown = false;  // the history's running connection: it started in the range
    std::string m_totalDownloaded;
    std::string m_totalUploaded;
    HistoryChart m_chart;
    CHistoryReader m_reader;  // last: it ends first
};
