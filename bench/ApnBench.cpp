// The APN documents: parsing the largest one (done once per modem start) and a whole search.

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <cstring>

#include "stores/ApnDocuments.h"
#include "stores/ApnSearch.h"

namespace {

long LargestKey() {
    long largest = 2;
    for (long key = 3; key <= 7; ++key) {
        if (std::strlen(GetApnDocument(key)) > std::strlen(GetApnDocument(largest))) {
            largest = key;
        }
    }
    return largest;
}

void BM_ParseLargestDocument(benchmark::State& state) {
    const char* text = GetApnDocument(LargestKey());
    for (auto _ : state) {
        tinyxml2::XMLDocument document;
        benchmark::DoNotOptimize(document.Parse(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::strlen(text)));
}
BENCHMARK(BM_ParseLargestDocument)->Unit(benchmark::kMicrosecond);

// A start whose network has no row: one parse and a scan to the end of the document.
void BM_SearchWithoutMatch(benchmark::State& state) {
    const std::string mcc = std::to_string(LargestKey()) + "99";
    for (auto _ : state) {
        CApnSearch search;
        benchmark::DoNotOptimize(search.FindNext(mcc, "99"));
    }
}
BENCHMARK(BM_SearchWithoutMatch)->Unit(benchmark::kMicrosecond);

}  // namespace
