// The History window (Qt, offscreen) over generated Histories of 1 000 to 10 000 000 records:
// from its opening to its first picture with the list and chart of the default range (every
// record), one step of the date range with its picture, a click on a column's header with its
// picture, and a range step while so sorted; the window left alone. The "CPU" column is the
// window's thread, which the benchmark is. (The memory is history_bench's figure and the whole
// program's in scripts/bench-window.)

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDateEdit>
#include <QEventLoop>
#include <QTableView>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/GeneratedHistory.h"
#include "stores/TrafficHistory.h"
#include "tests/gui/GuiWait.h"
#include "ui/qt/HistoryWnd.h"

namespace {

using Clock = std::chrono::steady_clock;

// The user's data folder with the generated History of that size in it.
void UseHistory(std::int64_t records) {
    const auto data = GeneratedHistory(static_cast<std::uint64_t>(records)).parent_path() /
                      ("data-" + std::to_string(records));
    const auto file = data / "qp715-manager" / "History";
    if (!std::filesystem::exists(file)) {
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::copy_file(GeneratedHistory(static_cast<std::uint64_t>(records)), file);
    }
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    FreeTrafficHistory();
}

// Opened as the main window opens it, until it is drawn with the records.
std::unique_ptr<CHistoryWnd> OpenedWindow() {
    auto window = std::make_unique<CHistoryWnd>();
    window->ShowAll();
    window->show();
    WaitFor(window->findChild<QTableView*>("Records")->model(), &QAbstractItemModel::modelReset,
            [&] { return !window->Loading(); });
    window->grab();
    return window;
}

void BM_WindowOpen(benchmark::State& state) {
    UseHistory(state.range(0));
    for (auto _ : state) {
        FreeTrafficHistory();
        const auto start = Clock::now();
        auto window = OpenedWindow();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_WindowOpen)
    ->Apply(HistorySizes)
    ->Arg(10'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The From date one day on and back, as the arrow keys step it, and the picture again.
void BM_WindowRangeStep(benchmark::State& state) {
    UseHistory(state.range(0));
    const auto window = OpenedWindow();
    auto* from = window->findChild<QDateEdit*>("From");
    int step = 1;
    for (auto _ : state) {
        from->setDate(from->date().addDays(step));
        window->grab();
        step = -step;
    }
    state.counters["rows"] = window->findChild<QTableView*>("Records")->model()->rowCount();
}
BENCHMARK(BM_WindowRangeStep)->Apply(HistorySizes)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

// The columns with an order of their own, clicked one after the other.
constexpr int kSortedColumns[] = {CHistoryWindow::kReceived, CHistoryWindow::kSent,
                                  CHistoryWindow::kDuration};

// A click on a column's header, every record in view, and the picture.
void BM_WindowSort(benchmark::State& state) {
    UseHistory(state.range(0));
    const auto window = OpenedWindow();
    auto* records = window->findChild<QTableView*>("Records");
    std::size_t click = 0;
    for (auto _ : state) {
        records->sortByColumn(kSortedColumns[click++ % std::size(kSortedColumns)],
                              Qt::AscendingOrder);
        window->grab();
    }
    state.counters["rows"] = records->model()->rowCount();
}
BENCHMARK(BM_WindowSort)
    ->Apply(HistorySizes)
    ->Arg(10'000'000)
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

// Sorted by the bytes received, the From date one day on and back, all but the first day or two
// in view, and the picture.
void BM_WindowRangeStepSorted(benchmark::State& state) {
    UseHistory(state.range(0));
    const auto window = OpenedWindow();
    auto* records = window->findChild<QTableView*>("Records");
    records->sortByColumn(CHistoryWindow::kReceived, Qt::AscendingOrder);
    auto* from = window->findChild<QDateEdit*>("From");
    from->setDate(from->date().addDays(1));
    int step = 1;
    for (auto _ : state) {
        from->setDate(from->date().addDays(step));
        window->grab();
        step = -step;
    }
    state.counters["rows"] = records->model()->rowCount();
}
BENCHMARK(BM_WindowRangeStepSorted)
    ->Apply(HistorySizes)
    ->Arg(10'000'000)
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

// The window's thread's voluntary context switches so far: each one a sleep that a wake-up ends.
long WindowThreadSwitches() {
    std::ifstream status("/proc/thread-self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
            return std::stol(line.substr(line.find(':') + 1));
        }
    }
    return 0;
}

// The window open, active and left alone, as a user leaves it over a thousand records: the CPU
// time and the wake-ups of the window's thread over 10 s.
void BM_WindowIdle(benchmark::State& state) {
    UseHistory(1'000);
    const auto window = OpenedWindow();
    window->activateWindow();
    QEventLoop active;
    QTimer::singleShot(std::chrono::seconds(5), &active, &QEventLoop::quit);
    const QMetaObject::Connection focus =
        QObject::connect(qApp, &QApplication::focusChanged, &active, [&] {
            if (QApplication::activeWindow() == window.get()) {
                active.quit();
            }
        });
    if (QApplication::activeWindow() != window.get()) {
        active.exec();
    }
    QObject::disconnect(focus);
    const auto seconds = std::chrono::seconds(10);
    const auto cpu = [] {
        rusage usage{};
        ::getrusage(RUSAGE_THREAD, &usage);
        return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    };
    double used = 0;
    long switches = 0;
    for (auto _ : state) {
        const double cpuBefore = cpu();
        const long switchesBefore = WindowThreadSwitches();
        QEventLoop idle;
        QTimer::singleShot(seconds, &idle, &QEventLoop::quit);
        idle.exec();
        used = cpu() - cpuBefore;
        switches = WindowThreadSwitches() - switchesBefore;
        state.SetIterationTime(static_cast<double>(seconds.count()));
    }
    state.counters["cpu_ms_per_30s"] = used / 1000 * 30 / static_cast<double>(seconds.count());
    state.counters["wakeups_per_s"] =
        static_cast<double>(switches) / static_cast<double>(seconds.count());
    state.counters["focus_in_list"] =
        QApplication::focusWidget() == window->findChild<QTableView*>("Records") ? 1 : 0;
}
BENCHMARK(BM_WindowIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
