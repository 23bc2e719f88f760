// The running connection's journal (stores/ConnectionJournal.h): what a start pays for the
// journals in the History's folder, with a gibibyte named like one beside a killed program's
// journal, and what the caller's thread (the window's) pays for a journal update that is due.
// The History's folder is a temporary one (XDG_DATA_HOME), removed at the end.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "stores/ConnectionJournal.h"
#include "stores/HistoryFile.h"
#include "stores/RunningConnection.h"
#include "stores/TrafficHistory.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A data folder of the benchmark's own, for the process's History and journals.
class CDataFolder {
  public:
    CDataFolder()
        : m_path(fs::temp_directory_path() /
                 ("qp715-bench-journal-" + std::to_string(::getpid()))) {
        fs::remove_all(m_path);
        fs::create_directories(Folder());
        ::setenv("XDG_DATA_HOME", m_path.c_str(), 1);
        FreeTrafficHistory();
    }
    ~CDataFolder() {
        FreeTrafficHistory();
        fs::remove_all(m_path);
    }
    CDataFolder(const CDataFolder&) = delete;
    CDataFolder& operator=(const CDataFolder&) = delete;

    fs::path Folder() const { return m_path / "qp715-manager"; }

  private:
    fs::path m_path;
};

long MaxResidentKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A start's recovery: one killed program's journal becomes its record, while a sparse 1 GiB file
// named like a journal (its first line a record) lies beside it.
void BM_RecoverBesideAGibibyteJournal(benchmark::State& state) {
    const CDataFolder data;
    const std::string line = "31296433;3783544832;31296450;2769100800;7;8\r\n";
    std::ofstream(data.Folder() / "Connection-2-2.journal", std::ios::binary) << line;
    fs::resize_file(data.Folder() / "Connection-2-2.journal", std::uint64_t{1} << 30);
    const long residentBefore = MaxResidentKiB();
    std::uint32_t start = 0;
    int recovered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each time another connection's, so that each becomes a record.
        std::ofstream(data.Folder() / "Connection-1-1.journal", std::ios::binary)
            << TrafficRecordLine({{++start, 31296433}, {0, 31296450}, 7, 8}) << "\r\n";
        state.ResumeTiming();
        recovered += RecoverConnectionJournals();
    }
    state.counters["records_per_start"] = static_cast<double>(recovered) / start;
    state.counters["max_rss_growth_MiB"] =
        static_cast<double>(MaxResidentKiB() - residentBefore) / 1024.0;
}
BENCHMARK(BM_RecoverBesideAGibibyteJournal)->Unit(benchmark::kMillisecond);

// A connection's totals when a journal update is due (every one, here): the time on the
// caller's thread. The replacement itself (a flushed temporary file renamed over the journal)
// is the journal thread's.
void BM_UpdateDue(benchmark::State& state) {
    const CDataFolder data;
    CRunningConnection connection(0s);
    connection.Open(GetLocalTime());
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        connection.SetReceived(bytes += 1500);
    }
    connection.End(GetLocalTime());
}
BENCHMARK(BM_UpdateDue)->Unit(benchmark::kMicrosecond);

}  // namespace
