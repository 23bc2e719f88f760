// The traffic History at 1 000, 10 000, 100 000 and 1 000 000 records (bench/GeneratedHistory.h):
// reading the file (and, at 10 000 000 records, too), what the read records and their orders
// cost in memory, a range of the window (its records and totals), the chart's day sums over the
// whole History, and the append at a connection's end.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/GeneratedHistory.h"
#include "stores/HistoryFile.h"
#include "stores/TrafficHistory.h"

namespace {

CTrafficIndex Read(std::int64_t records) {
    return ReadHistoryFile(GeneratedHistory(static_cast<std::uint64_t>(records)))->index;
}

// The whole file read in blocks and parsed, sorted, summed per day, and put in the order of
// each column.
void BM_Read(benchmark::State& state) {
    const auto file = GeneratedHistory(static_cast<std::uint64_t>(state.range(0)));
    std::size_t held = 0;
    std::size_t orders = 0;
    std::size_t reserved = 0;
    for (auto _ : state) {
        const auto reading = ReadHistoryFile(file);
        const auto& index = reading->index;
        // What is written takes memory; room reserved and never written does not.
        orders = 0;
        for (std::size_t key = 0; key < kRecordKeys; ++key) {
            orders += index.Order(static_cast<RecordKey>(key)).size() * sizeof(std::uint32_t);
        }
        held = index.Records().size() * sizeof(TrafficRecord) +
               index.Days().size() * sizeof(DayTraffic) + orders;
        reserved = index.Records().capacity() * sizeof(TrafficRecord) +
                   index.Days().capacity() * sizeof(DayTraffic);
        benchmark::DoNotOptimize(index.Records().data());
    }
    state.counters["bytes_per_record"] = static_cast<double>(held) / state.range(0);
    state.counters["held_MiB"] = static_cast<double>(held) / 1048576.0;
    state.counters["orders_MiB"] = static_cast<double>(orders) / 1048576.0;
    state.counters["reserved_MiB"] = static_cast<double>(reserved) / 1048576.0;
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_Read)->Apply(HistorySizes)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

// A month's range moved by a day, as a step with the arrow keys moves it: its records (by
// binary search) and its totals (from the day sums).
void BM_RangeStep(benchmark::State& state) {
    const CTrafficIndex index = Read(state.range(0));
    const std::uint32_t first = index.Days().front().day;
    const std::uint32_t span = index.Days().back().day - first - 31;
    std::uint32_t step = 0;
    for (auto _ : state) {
        const std::uint32_t from = first + step++ % span;
        benchmark::DoNotOptimize(index.RecordsOfDays(from, from + 30));
        benchmark::DoNotOptimize(index.Totals(from, from + 30));
    }
}
BENCHMARK(BM_RangeStep)->Apply(HistorySizes)->Unit(benchmark::kMicrosecond);

// The window's first range, every record: its slice and totals.
void BM_RangeAll(benchmark::State& state) {
    const CTrafficIndex index = Read(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.RecordsOfDays(0, UINT32_MAX));
        benchmark::DoNotOptimize(index.Totals(0, UINT32_MAX));
    }
}
BENCHMARK(BM_RangeAll)->Apply(HistorySizes)->Unit(benchmark::kMicrosecond);

// What the chart of the whole History takes from the store: every day's sums, and the highest.
void BM_ChartDaySums(benchmark::State& state) {
    const CTrafficIndex index = Read(state.range(0));
    for (auto _ : state) {
        std::uint64_t highest = 0;
        for (const DayTraffic& day : index.DaysBetween(0, UINT32_MAX)) {
            highest = std::max({highest, day.received, day.sent});
        }
        benchmark::DoNotOptimize(highest);
    }
    state.counters["days"] = static_cast<double>(index.Days().size());
}
BENCHMARK(BM_ChartDaySums)->Apply(HistorySizes)->Unit(benchmark::kMicrosecond);

// A connection's end: one line onto the file and one record into the read History.
void BM_Append(benchmark::State& state) {
    const auto file = GeneratedHistory(static_cast<std::uint64_t>(state.range(0)));
    const auto copy = file.parent_path() / "Appended";
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
    CTrafficHistory history(copy);
    history.LoadTrafficHistory();
    const FILETIME end = FileTimeOf(GetLocalTime());
    for (auto _ : state) {
        history.AppendRecord({end, end, 1048576, 65536});
    }
    std::filesystem::remove(copy);
}
BENCHMARK(BM_Append)->Apply(HistorySizes)->Unit(benchmark::kMicrosecond);

}  // namespace
