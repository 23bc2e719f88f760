// The APN documents: parsing the largest one (done once per modem start) and a whole search.
//
// The parse is measured on its own: one document object is parsed again and again, and the
// allocator is told to keep freed memory, so that returning the heap to the system and faulting
// it back in (which a fresh document per iteration would mostly measure) stays out of it.
// "page_faults" counts the minor faults per iteration to show that.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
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

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void KeepFreedMemory() {
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
}

void CountFaults(benchmark::State& state, long before) {
    state.counters["page_faults"] = benchmark::Counter(static_cast<double>(MinorFaults() - before),
                                                       benchmark::Counter::kAvgIterations);
}

void BM_ParseLargestDocument(benchmark::State& state) {
    KeepFreedMemory();
    const char* text = GetApnDocument(LargestKey());
    tinyxml2::XMLDocument document;
    document.Parse(text);  // warms the allocator
    const long faults = MinorFaults();
    for (auto _ : state) {
        benchmark::DoNotOptimize(document.Parse(text));
    }
    CountFaults(state, faults);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::strlen(text)));
}
BENCHMARK(BM_ParseLargestDocument)->Unit(benchmark::kMicrosecond);

// A start whose network has no row, as a modem start does it: a new search object, one parse and
// a scan to the end of the document.
void BM_SearchWithoutMatch(benchmark::State& state) {
    KeepFreedMemory();
    const std::string mcc = std::to_string(LargestKey()) + "99";
    const long faults = MinorFaults();
    for (auto _ : state) {
        CApnSearch search;
        benchmark::DoNotOptimize(search.FindNext(mcc, "99"));
    }
    CountFaults(state, faults);
}
BENCHMARK(BM_SearchWithoutMatch)->Unit(benchmark::kMicrosecond);

}  // namespace
