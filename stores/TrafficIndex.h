#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "stores/FileTime.h"

// One ended connection, 32 bytes. The byte counts are 64 bits wide: a long LTE session passes
// 4 GiB.
struct TrafficRecord {
    FILETIME ftStart;
    FILETIME ftEnd;
    std::uint64_t dwReceived = 0;
    std::uint64_t dwSent = 0;
};

// The connections that started on one day, and their traffic.
struct DayTraffic {
    std::uint32_t day = 0;  // DayOf
    std::uint32_t connections = 0;
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
};

// The day a time falls on, counted from 1 January 1601 (the times are local wall-clock times).
inline std::uint32_t DayOf(const FILETIME& time) {
    return static_cast<std::uint32_t>(FileTimeTicks(time) / (std::uint64_t{86400} * 10'000'000));
}

// Records in order of their start (equal starts in the order they came) and the traffic of
// each day, a connection counted on the day it started; an addition updates both. A range of
// days is found by binary search, and its totals come from the day sums.
class CTrafficIndex {
  public:
    CTrafficIndex() = default;
    // Records in the order they came (the file's order).
    explicit CTrafficIndex(std::vector<TrafficRecord> records);

    void Add(const TrafficRecord& record);

    const std::vector<TrafficRecord>& Records() const { return m_records; }
    // Only days with connections, in order.
    const std::vector<DayTraffic>& Days() const { return m_days; }

    // The records that started on the days from..to, as positions [first, last) in Records();
    // none when from is after to.
    std::pair<std::size_t, std::size_t> RecordsOfDays(std::uint32_t from, std::uint32_t to) const;
    // The days from..to that had connections.
    std::span<const DayTraffic> DaysBetween(std::uint32_t from, std::uint32_t to) const;
    // Their sum (day: from).
    DayTraffic Totals(std::uint32_t from, std::uint32_t to) const;

  private:
    std::vector<TrafficRecord> m_records;
    std::vector<DayTraffic> m_days;
};
