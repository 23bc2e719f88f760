// The History as the window asks it: the records of a range of days and the day sums, as the
// file's reading finds them, as appends add them, and whatever blocks the file comes in.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "stores/HistoryFile.h"
#include "stores/TrafficIndex.h"
#include "tests/support/Files.h"
#include "tests/support/Times.h"

namespace {

// A connection of December 2026, from day and hour to day and hour.
std::string Line(int day, int hour, int endDay, int endHour, std::uint64_t received,
                 std::uint64_t sent) {
    return HistoryLine(LocalTime(2026, 12, day, hour), LocalTime(2026, 12, endDay, endHour),
                       received, sent);
}

std::uint32_t Day(int day) {
    FILETIME time;
    SystemTimeToFileTime(LocalTime(2026, 12, day, 0), &time);
    return DayOf(time);
}

struct Case {
    const char* name;
    std::string file;
    int from;
    int to;
    std::vector<std::uint64_t> received;  // the range's records, by their bytes received
    std::vector<std::pair<int, std::uint32_t>> days;  // the range's days: day, connections
    std::uint64_t totalReceived;
    std::uint64_t totalSent;
};

std::vector<Case> Cases() {
    std::string oldCounts = Line(6, 9, 6, 10, 0, 0);  // counts of 2 to 4 GiB as older files did
    oldCounts.replace(oldCounts.find(";0;0"), 4, ";-1;-2147483648");
    return {
        {"an empty file", "", 1, 31, {}, {}, 0, 0},
        {"one record", Line(3, 10, 3, 12, 100, 10), 1, 31, {100}, {{3, 1}}, 100, 10},
        {"over midnight: the day it starts",
         Line(3, 23, 4, 1, 100, 10) + Line(4, 8, 4, 9, 200, 20),
         4,
         4,
         {200},
         {{4, 1}},
         200,
         20},
        {"over midnight: not the day it ends", Line(3, 23, 4, 1, 100, 10), 4, 31, {}, {}, 0, 0},
        {"damaged and reversed lines",
         "x\r\n1;2;3\r\n" + Line(5, 10, 5, 9, 300, 30) + "a;b;c;d;e;f\r\n" +
             Line(5, 8, 5, 9, 400, 40) + std::string(300, '1') + "\r\n",
         5,
         5,
         {400, 300},
         {{5, 2}},
         700,
         70},
        {"the 4 GiB boundary",
         Line(6, 8, 6, 9, 4294967295, 4294967296) + oldCounts,
         6,
         6,
         {4294967295, 4294967295},
         {{6, 2}},
         8589934590,
         6442450944},
        {"days without records",
         Line(10, 8, 10, 9, 1, 1) + Line(12, 8, 12, 9, 2, 2),
         10,
         12,
         {1, 2},
         {{10, 1}, {12, 1}},
         3,
         3},
        {"a range that ends before it starts", Line(10, 8, 10, 9, 1, 1), 12, 10, {}, {}, 0, 0},
        {"a file out of order",
         Line(20, 8, 20, 9, 1, 1) + Line(18, 8, 18, 9, 2, 2),
         1,
         31,
         {2, 1},
         {{18, 1}, {20, 1}},
         3,
         3},
    };
}

void ExpectRange(const CTrafficIndex& index, const Case& c) {
    const auto [first, last] = index.RecordsOfDays(Day(c.from), Day(c.to));
    std::vector<std::uint64_t> received;
    for (std::size_t i = first; i < last; ++i) {
        received.push_back(index.Records()[i].dwReceived);
    }
    EXPECT_EQ(received, c.received);
    std::vector<std::pair<int, std::uint32_t>> days;
    for (const DayTraffic& day : index.DaysBetween(Day(c.from), Day(c.to))) {
        days.emplace_back(static_cast<int>(day.day - Day(1)) + 1, day.connections);
    }
    EXPECT_EQ(days, c.days);
    const DayTraffic totals = index.Totals(Day(c.from), Day(c.to));
    EXPECT_EQ(totals.received, c.totalReceived);
    EXPECT_EQ(totals.sent, c.totalSent);
    EXPECT_EQ(totals.connections, c.received.size());
}

}  // namespace

TEST(TrafficIndex, FindsTheRangesRecordsAndDaySumsAsReadAndAsAppended) {
    CTempFolder temp;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::ofstream(temp.Path() / "History", std::ios::binary | std::ios::trunc) << c.file;
        const auto reading = ReadHistoryFile(temp.Path() / "History");
        ASSERT_TRUE(reading);
        ExpectRange(reading->index, c);

        // The same records appended one by one, in the file's order.
        CHistoryParser parser;
        parser.Feed(c.file);
        CTrafficIndex appended;
        for (const TrafficRecord& record : parser.Finish()) {
            appended.Add(record);
        }
        ExpectRange(appended, c);
    }
}

TEST(HistoryParser, ReadsTheSameRecordsWhereverTheFileIsCut) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        CHistoryParser whole;
        whole.Feed(c.file);
        const std::vector<TrafficRecord> expected = whole.Finish();
        for (std::size_t cut = 0; cut <= c.file.size(); ++cut) {
            CHistoryParser parser;
            parser.Feed(std::string_view(c.file).substr(0, cut));
            parser.Feed(std::string_view(c.file).substr(cut));
            const std::vector<TrafficRecord> records = parser.Finish();
            ASSERT_EQ(records.size(), expected.size()) << "cut at " << cut;
            for (std::size_t i = 0; i < records.size(); ++i) {
                EXPECT_EQ(TrafficRecordLine(records[i]), TrafficRecordLine(expected[i]));
            }
        }
    }
}

// Each column's order, as a reading makes it and as additions keep it: positions by the key,
// equal keys by start. Times of a few years, ends before starts, overlapping connections, counts
// from 0 to past 4 GiB with many equal ones.
TEST(TrafficIndex, KeepsTheOrderOfEachColumnAsReadAndAsAdded) {
    std::uint64_t random = 88172645463325252ull;
    const auto next = [&random](std::uint64_t below) {
        random ^= random << 13;
        random ^= random >> 7;
        random ^= random << 17;
        return random % below;
    };
    const std::uint64_t base = TicksOf(LocalTime(2024, 1, 1, 0));
    const auto record = [&] {
        const std::uint64_t start = base + next(std::uint64_t{3} * 365 * 86400) * 10'000'000;
        const std::uint64_t end =
            start + next(20'000) * 10'000'000 - std::uint64_t{2'000} * 10'000'000;
        const auto time = [](std::uint64_t ticks) {
            return FILETIME{static_cast<std::uint32_t>(ticks),
                            static_cast<std::uint32_t>(ticks >> 32)};
        };
        return TrafficRecord{time(start), time(end), next(8) << next(40), next(5)};
    };
    const auto expectOrders = [](const CTrafficIndex& index) {
        const auto& records = index.Records();
        using Less = std::function<bool(const TrafficRecord&, const TrafficRecord&)>;
        const std::array<Less, kRecordKeys> less = {
            [](const TrafficRecord& a, const TrafficRecord& b) {
                return FileTimeTicks(a.ftEnd) < FileTimeTicks(b.ftEnd);
            },
            [](const TrafficRecord& a, const TrafficRecord& b) {
                return DurationSeconds(a) < DurationSeconds(b);
            },
            [](const TrafficRecord& a, const TrafficRecord& b) {
                return a.dwReceived < b.dwReceived;
            },
            [](const TrafficRecord& a, const TrafficRecord& b) { return a.dwSent < b.dwSent; },
        };
        for (std::size_t key = 0; key < kRecordKeys; ++key) {
            std::vector<std::uint32_t> expected(records.size());
            std::iota(expected.begin(), expected.end(), 0u);
            std::stable_sort(expected.begin(), expected.end(),
                             [&](std::uint32_t a, std::uint32_t b) {
                                 return less[key](records[a], records[b]);
                             });
            std::vector<std::uint32_t> order = index.Order(static_cast<RecordKey>(key));
            if (order.empty()) {  // the start's order
                order.resize(records.size());
                std::iota(order.begin(), order.end(), 0u);
            }
            EXPECT_EQ(order, expected) << "key " << key;
        }
    };

    std::vector<TrafficRecord> read;
    for (int i = 0; i < 3000; ++i) {
        read.push_back(record());
    }
    CTrafficIndex index(read);
    expectOrders(index);
    // Added at random places (a clock set back), at the end, and one that ends after all others.
    for (int i = 0; i < 50; ++i) {
        index.Add(record());
    }
    expectOrders(index);
    TrafficRecord latest = index.Records().back();
    latest.ftStart = latest.ftEnd = FILETIME{0, 0xFFFFFFFF};
    index.Add(latest);
    expectOrders(index);

    // Records in order by every key (no connections overlap) keep the start's order as it is,
    // until one that breaks it.
    CTrafficIndex ordered;
    for (std::uint32_t i = 1; i <= 5; ++i) {
        ordered.Add({FILETIME{i * 100, 30}, FILETIME{i * 100 + 50, 30}, i, i});
    }
    EXPECT_TRUE(ordered.Order(RecordKey::End).empty());
    EXPECT_TRUE(CTrafficIndex(ordered.Records()).Order(RecordKey::End).empty());
    ordered.Add({FILETIME{550, 30}, FILETIME{50, 31}, 0, 9});  // ends after the next one starts
    ordered.Add({FILETIME{600, 30}, FILETIME{650, 30}, 9, 9});
    expectOrders(ordered);
    EXPECT_FALSE(ordered.Order(RecordKey::End).empty());
    expectOrders(CTrafficIndex(ordered.Records()));  // the same records as a reading finds them
}
