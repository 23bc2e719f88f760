#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "stores/HistoryFile.h"

// A History file of the given number of records, as ten years of connections make it (from
// 15 December 2016 to 14 December 2026, evenly spread: 1 000 records are one every 3.6 days,
// 1 000 000 are 274 a day, an always-on router that reconnects): each connection up to half of
// its slot and 12 hours at the most, up to 2 GiB received and 256 MiB sent. Written once per size
// into a temporary folder, removed at the program's end.
inline std::filesystem::path GeneratedHistory(std::uint64_t records) {
    struct Files {
        std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("qp715-bench-history-" + std::to_string(::getpid()));
        std::map<std::uint64_t, std::filesystem::path> made;
        ~Files() { std::filesystem::remove_all(folder); }
    };
    static Files files;
    if (const auto found = files.made.find(records); found != files.made.end()) {
        return found->second;
    }
    constexpr std::uint64_t kSecond = 10'000'000;
    constexpr std::uint64_t kBase = 13'124'966'400 * kSecond;  // 2016-12-15 00:00, from 1601
    constexpr std::uint64_t kSpan = 3652 * 86400 * kSecond;
    const std::uint64_t slot = kSpan / records;
    std::uint64_t random = 88172645463325252ull;
    const auto next = [&random] {  // xorshift: the same file every time
        random ^= random << 13;
        random ^= random >> 7;
        random ^= random << 17;
        return random;
    };
    std::filesystem::create_directories(files.folder);
    const auto file = files.folder / ("History-" + std::to_string(records));
    std::ofstream out(file, std::ios::binary);
    std::string text;
    for (std::uint64_t i = 0; i < records; ++i) {
        const std::uint64_t start = kBase + i * slot + next() % (slot / 4 + 1);
        const std::uint64_t length = next() % (std::min(slot / 2, 12 * 3600 * kSecond) + 1);
        const auto time = [](std::uint64_t ticks) {
            return FILETIME{static_cast<std::uint32_t>(ticks),
                            static_cast<std::uint32_t>(ticks >> 32)};
        };
        text +=
            TrafficRecordLine({time(start), time(start + length), next() % (std::uint64_t{2} << 30),
                               next() % (std::uint64_t{256} << 20)});
        text += "\r\n";
        if (text.size() > (1 << 20)) {
            out << text;
            text.clear();
        }
    }
    out << text;
    files.made.emplace(records, file);
    return file;
}

// The sizes measured: 1 000, 10 000, 100 000 and 1 000 000 records.
inline void HistorySizes(benchmark::internal::Benchmark* benchmark) {
    for (const std::int64_t records : {1'000, 10'000, 100'000, 1'000'000}) {
        benchmark->Arg(records);
    }
}
