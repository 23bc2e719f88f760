#include "stores/TrafficIndex.h"

#include <algorithm>

namespace {

bool StartsBefore(const TrafficRecord& a, const TrafficRecord& b) {
    return FileTimeTicks(a.ftStart) < FileTimeTicks(b.ftStart);
}

void AddToDay(DayTraffic& day, const TrafficRecord& record) {
    ++day.connections;
    day.received += record.dwReceived;
    day.sent += record.dwSent;
}

}  // namespace

CTrafficIndex::CTrafficIndex(std::vector<TrafficRecord> records) : m_records(std::move(records)) {
    // A file written by this program is in order already; only a file that is not pays the sort.
    if (!std::is_sorted(m_records.begin(), m_records.end(), StartsBefore)) {
        std::stable_sort(m_records.begin(), m_records.end(), StartsBefore);
    }
    for (const TrafficRecord& record : m_records) {
        const std::uint32_t day = DayOf(record.ftStart);
        if (m_days.empty() || m_days.back().day != day) {
            m_days.push_back({day, 0, 0, 0});
        }
        AddToDay(m_days.back(), record);
    }
}

void CTrafficIndex::Add(const TrafficRecord& record) {
    // Usually the latest start: the end of the list.
    m_records.insert(std::upper_bound(m_records.begin(), m_records.end(), record, StartsBefore),
                     record);
    const std::uint32_t day = DayOf(record.ftStart);
    auto found =
        std::lower_bound(m_days.begin(), m_days.end(), day,
                         [](const DayTraffic& d, std::uint32_t key) { return d.day < key; });
    if (found == m_days.end() || found->day != day) {
        found = m_days.insert(found, {day, 0, 0, 0});
    }
    AddToDay(*found, record);
}

std::pair<std::size_t, std::size_t> CTrafficIndex::RecordsOfDays(std::uint32_t from,
                                                                 std::uint32_t to) const {
    if (from > to) {
        return {0, 0};
    }
    const auto startsOnOrAfter = [this](std::uint32_t day) {
        return static_cast<std::size_t>(
            std::partition_point(m_records.begin(), m_records.end(),
                                 [day](const TrafficRecord& r) { return DayOf(r.ftStart) < day; }) -
            m_records.begin());
    };
    const std::size_t first = startsOnOrAfter(from);
    const std::size_t last = to == UINT32_MAX ? m_records.size() : startsOnOrAfter(to + 1);
    return {first, last};
}

std::span<const DayTraffic> CTrafficIndex::DaysBetween(std::uint32_t from, std::uint32_t to) const {
    if (from > to) {
        return {};
    }
    const auto before = [](const DayTraffic& d, std::uint32_t key) { return d.day < key; };
    const auto first = std::lower_bound(m_days.begin(), m_days.end(), from, before);
    const auto last =
        std::upper_bound(m_days.begin(), m_days.end(), to,
                         [](std::uint32_t key, const DayTraffic& d) { return key < d.day; });
    return {first, last};
}

DayTraffic CTrafficIndex::Totals(std::uint32_t from, std::uint32_t to) const {
    DayTraffic totals{from, 0, 0, 0};
    for (const DayTraffic& day : DaysBetween(from, to)) {
        totals.connections += day.connections;
        totals.received += day.received;
        totals.sent += day.sent;
    }
    return totals;
}
