#include "stores/TrafficIndex.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr std::uint64_t kTicksPerSecond = 10'000'000;

bool StartsBefore(const TrafficRecord& a, const TrafficRecord& b) {
    return FileTimeTicks(a.ftStart) < FileTimeTicks(b.ftStart);
}

void AddToDay(DayTraffic& day, const TrafficRecord& record) {
    ++day.connections;
    day.received += record.dwReceived;
    day.sent += record.dwSent;
}

// The key as an unsigned number of the same order.
std::uint64_t KeyOf(const TrafficRecord& record, RecordKey key) {
    switch (key) {
        case RecordKey::End:
            return FileTimeTicks(record.ftEnd);
        case RecordKey::Duration:
            return static_cast<std::uint64_t>(DurationSeconds(record)) ^ (std::uint64_t{1} << 63);
        case RecordKey::Received:
            return record.dwReceived;
        default:
            return record.dwSent;
    }
}

// The positions of the records in the key's order, equal keys by position; empty when that is
// the positions' own order, or when a stop request came. A radix sort of (key, position) pairs,
// a byte a pass, that passes over the bytes all keys share (the high bytes of small counts, of
// times within a few years): a few passes over the records instead of a comparison sort's
// many scattered ones.
std::vector<std::uint32_t> OrderBy(const std::vector<TrafficRecord>& records, RecordKey key,
                                   const std::stop_token& stop) {
    struct Keyed {
        std::uint64_t key;
        std::uint32_t position;
    };
    constexpr int kBytes = 8;
    const std::size_t count = records.size();
    std::vector<Keyed> items(count);
    std::array<std::array<std::size_t, 256>, kBytes> counts{};
    bool ordered = true;
    for (std::size_t i = 0; i < count; ++i) {
        items[i] = {KeyOf(records[i], key), static_cast<std::uint32_t>(i)};
        ordered = ordered && (i == 0 || items[i - 1].key <= items[i].key);
        for (int byte = 0; byte < kBytes; ++byte) {
            ++counts[byte][(items[i].key >> (8 * byte)) & 0xFF];
        }
    }
    if (ordered) {
        return {};
    }
    std::vector<Keyed> spare(count);
    for (int byte = 0; byte < kBytes; ++byte) {
        const auto digit = [byte](const Keyed& item) { return (item.key >> (8 * byte)) & 0xFF; };
        if (counts[byte][digit(items[0])] == count) {
            continue;  // every key has this byte: the pass would move nothing
        }
        if (stop.stop_requested()) {
            return {};
        }
        std::array<std::size_t, 256> next{};
        std::exclusive_scan(counts[byte].begin(), counts[byte].end(), next.begin(), std::size_t{0});
        for (const Keyed& item : items) {
            spare[next[digit(item)]++] = item;
        }
        items.swap(spare);
    }
    spare = {};
    std::vector<std::uint32_t> order(count);
    std::transform(items.begin(), items.end(), order.begin(),
                   [](const Keyed& item) { return item.position; });
    return order;
}

}  // namespace

std::int64_t DurationSeconds(const TrafficRecord& record) {
    return static_cast<std::int64_t>(FileTimeTicks(record.ftEnd) / kTicksPerSecond) -
           static_cast<std::int64_t>(FileTimeTicks(record.ftStart) / kTicksPerSecond);
}

CTrafficIndex::CTrafficIndex(std::vector<TrafficRecord> records, std::stop_token stop)
    : m_records(std::move(records)) {
    // A file written by this program is in order already; only a file that is not pays the sort.
    if (!std::is_sorted(m_records.begin(), m_records.end(), StartsBefore)) {
        std::stable_sort(m_records.begin(), m_records.end(), StartsBefore);
    }
    for (std::size_t key = 0; key < kRecordKeys; ++key) {
        m_orders[key] = OrderBy(m_records, static_cast<RecordKey>(key), stop);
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
    const auto at = m_records.insert(
        std::upper_bound(m_records.begin(), m_records.end(), record, StartsBefore), record);
    for (std::size_t key = 0; key < kRecordKeys; ++key) {
        InsertIntoOrder(static_cast<RecordKey>(key),
                        static_cast<std::size_t>(at - m_records.begin()));
    }
    const std::uint32_t day = DayOf(record.ftStart);
    auto found =
        std::lower_bound(m_days.begin(), m_days.end(), day,
                         [](const DayTraffic& d, std::uint32_t key) { return d.day < key; });
    if (found == m_days.end() || found->day != day) {
        found = m_days.insert(found, {day, 0, 0, 0});
    }
    AddToDay(*found, record);
}

void CTrafficIndex::InsertIntoOrder(RecordKey key, std::size_t position) {
    std::vector<std::uint32_t>& order = m_orders[static_cast<std::size_t>(key)];
    const std::uint64_t value = KeyOf(m_records[position], key);
    if (order.empty()) {
        // The start's order: it stays so while the new key lies between its neighbours'.
        if ((position == 0 || KeyOf(m_records[position - 1], key) <= value) &&
            (position + 1 == m_records.size() || value <= KeyOf(m_records[position + 1], key))) {
            return;
        }
        order.resize(m_records.size() - 1);
        std::iota(order.begin(), order.end(), 0u);
    }
    if (position + 1 < m_records.size()) {
        for (std::uint32_t& at : order) {
            at += at >= position ? 1 : 0;  // behind the new record now
        }
    }
    const auto before = [this, key](std::uint32_t at, std::pair<std::uint64_t, std::size_t> added) {
        const std::uint64_t other = KeyOf(m_records[at], key);
        return other < added.first || (other == added.first && at < added.second);
    };
    order.insert(std::lower_bound(order.begin(), order.end(), std::pair{value, position}, before),
                 static_cast<std::uint32_t>(position));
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
