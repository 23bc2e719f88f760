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

// The positions of records in the order of a key, equal keys by position: a radix sort of
// (key, position) pairs, 11 bits a pass, that passes over the digits all keys share (the high
// bits of small counts, of times within a few years): a few passes over the records instead of a
// comparison sort's many scattered ones. A pair is one 64-bit word when the keys span at most
// 32 bits (as a History's durations and counts usually do), else two. Its two buffers serve one
// key after the other: fresh pages cost more than the passes.
class COrdering {
  public:
    // Empty when the order is the positions' own, or when a stop request came.
    std::vector<std::uint32_t> By(const std::vector<TrafficRecord>& records, RecordKey key,
                                  const std::stop_token& stop) {
        std::uint64_t lowest = UINT64_MAX;
        std::uint64_t highest = 0;
        bool ordered = true;
        for (const TrafficRecord& record : records) {
            const std::uint64_t value = KeyOf(record, key);
            ordered = ordered && value >= highest;
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        if (ordered) {
            return {};
        }
        return highest - lowest <= UINT32_MAX ? Sort<1>(records, key, lowest, stop)
                                              : Sort<2>(records, key, lowest, stop);
    }

  private:
    static constexpr int kBits = 11;
    static constexpr std::size_t kValues = std::size_t{1} << kBits;
    static constexpr int kDigits = (64 + kBits - 1) / kBits;

    // A pair in words words: key above position in one, or key and position.
    template <std::size_t words>
    std::vector<std::uint32_t> Sort(const std::vector<TrafficRecord>& records, RecordKey key,
                                    std::uint64_t lowest, const std::stop_token& stop) {
        const auto keyOf = [](const std::uint64_t* pair) {
            return words == 1 ? pair[0] >> 32 : pair[0];
        };
        const auto digit = [](std::uint64_t value, int at) {
            return static_cast<std::size_t>(value >> (kBits * at)) & (kValues - 1);
        };
        const std::size_t count = records.size();
        m_pairs.resize(words * count);
        m_spare.resize(words * count);
        std::vector<std::array<std::size_t, kValues>> counts(kDigits);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t value = KeyOf(records[i], key) - lowest;
            if constexpr (words == 1) {
                m_pairs[i] = value << 32 | i;
            } else {
                m_pairs[2 * i] = value;
                m_pairs[2 * i + 1] = i;
            }
            for (int at = 0; at < kDigits; ++at) {
                ++counts[at][digit(value, at)];
            }
        }
        for (int at = 0; at < kDigits; ++at) {
            if (counts[at][digit(keyOf(m_pairs.data()), at)] == count) {
                continue;  // every key has this digit: the pass would move nothing
            }
            if (stop.stop_requested()) {
                return {};
            }
            std::array<std::size_t, kValues> next{};
            std::exclusive_scan(counts[at].begin(), counts[at].end(), next.begin(), std::size_t{0});
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint64_t* pair = &m_pairs[words * i];
                std::copy_n(pair, words, &m_spare[words * next[digit(keyOf(pair), at)]++]);
            }
            m_pairs.swap(m_spare);
        }
        std::vector<std::uint32_t> order(count);
        for (std::size_t i = 0; i < count; ++i) {
            order[i] = static_cast<std::uint32_t>(m_pairs[words * i + words - 1]);
        }
        return order;
    }

    std::vector<std::uint64_t> m_pairs;
    std::vector<std::uint64_t> m_spare;
};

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
    COrdering ordering;
    for (std::size_t key = 0; key < kRecordKeys; ++key) {
        m_orders[key] = ordering.By(m_records, static_cast<RecordKey>(key), stop);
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
