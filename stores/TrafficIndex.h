#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stop_token>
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

// Whole seconds from a record's start to its end; negative for a record whose end lies before
// its start (a clock set back).
std::int64_t DurationSeconds(const TrafficRecord& record);

// What, besides the start, the records can be put in order by.
enum class RecordKey { End, Duration, Received, Sent };
inline constexpr std::size_t kRecordKeys = 4;

// Records in order of their start (equal starts in the order they came), their order by each
// other key, and the traffic of each day, a connection counted on the day it started; an
// addition updates all of them. A range of days is found by binary search, and its totals come
// from the day sums.
class CTrafficIndex {
  public:
    CTrafficIndex() = default;
    // Records in the order they came (the file's order). A stop request cuts the work short: the
    // index is then incomplete, only fit to be dropped.
    explicit CTrafficIndex(std::vector<TrafficRecord> records, std::stop_token stop = {});

    void Add(const TrafficRecord& record);

    const std::vector<TrafficRecord>& Records() const { return m_records; }
    // Positions in Records() in the order of the key, equal keys in the order of their start;
    // empty where that is the start's order itself (as it is for the end when no two connections
    // overlap). Kept so that a list sorted by any column needs no sort of its own: 4 bytes a
    // record and key.
    const std::vector<std::uint32_t>& Order(RecordKey key) const {
        return m_orders[static_cast<std::size_t>(key)];
    }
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
    // The record just inserted at position into the key's order.
    void InsertIntoOrder(RecordKey key, std::size_t position);

    std::vector<TrafficRecord> m_records;
    std::array<std::vector<std::uint32_t>, kRecordKeys> m_orders;
    std::vector<DayTraffic> m_days;
};
