// The window on the simulator (the real window behaviour over a fake view, the modem object,
// the simulated dial-up; the simulator runs in the same process): how the connection comes back
// after the network drops it and after the stick is pulled out and put back, and what the
// program costs in CPU while connected and while idle.
//
// The reconnect timer is fired as soon as the window waits for it, so "periods" counts the
// 15-second periods a user waits and "work_ms" (the reported time) what the program itself
// spends; "user_s" is what a user sees: periods × 15 s + work. The CPU figures are CPU
// milliseconds per second of wall time over 5 seconds, simulator included.
//
// Each run gets settings and History folders of its own and no session bus, so nothing reaches
// the user's settings, History or keyring.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "tests/support/WindowOnSimulator.h"
#include "ui/ControlIds.h"

namespace {

using Clock = std::chrono::steady_clock;

void KeepAwayFromTheUser() {
    static const std::filesystem::path home = std::filesystem::temp_directory_path() /
                                              ("qp715-bench-window-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// A connected window, ready for the next loss.
std::unique_ptr<CWindowOnSimulator> ConnectedWindow(benchmark::State& state) {
    KeepAwayFromTheUser();
    auto window = std::make_unique<CWindowOnSimulator>("", "qp715-bench-window");
    window->dlg->OnInitDialog();
    if (!window->RunUntilApn()) {
        state.SkipWithError("no APN");
        return nullptr;
    }
    window->dlg->OnBnClickedConnect();
    if (!window->RunUntilState(CONNSTATE_CONNECTED)) {
        state.SkipWithError("the window did not connect");
        return nullptr;
    }
    return window;
}

// Runs the window until it is connected again, firing the reconnect timer whenever the window
// waits for it; the number of periods it took, or -1.
int ReconnectPeriods(CWindowOnSimulator& window) {
    auto& dlg = *window.dlg;
    int periods = 0;
    while (dlg.m_nConnectState != CONNSTATE_CONNECTED) {
        const bool ready = window.RunUntil([&] {
            return dlg.m_nConnectState == CONNSTATE_CONNECTED ||
                   (dlg.m_nConnectState == CONNSTATE_WAITING && (!dlg.m_pModem || dlg.m_bApnReady));
        });
        if (!ready || periods > 10) {
            return -1;
        }
        if (dlg.m_nConnectState == CONNSTATE_WAITING) {
            window.Fire(TIMER_RECONNECT);
            ++periods;
        }
    }
    return periods;
}

// Times one loss of the connection: the loss happens, the window notices it (a step that fails
// ends the run with that message), and the time from the loss until it is connected again is
// reported with the reconnect periods it took.
struct Step {
    std::function<bool()> done;
    const char* failure;
};
bool MeasureLoss(benchmark::State& state, CWindowOnSimulator& window,
                 const std::function<void()>& lose, const std::vector<Step>& steps) {
    const auto start = Clock::now();
    lose();
    for (const Step& step : steps) {
        if (!window.RunUntil(step.done)) {
            state.SkipWithError(step.failure);
            return false;
        }
    }
    const int periods = ReconnectPeriods(window);
    if (periods < 0) {
        state.SkipWithError("no reconnection");
        return false;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    state.counters["periods"] = periods;
    state.counters["user_s"] = periods * kReconnectPeriodMs / 1000.0 + seconds;
    return true;
}

void BM_DropToConnected(benchmark::State& state) {
    auto window = ConnectedWindow(state);
    if (!window) {
        return;
    }
    auto& dlg = *window->dlg;
    for (auto _ : state) {
        if (!MeasureLoss(state, *window, [&] { window->Simulator()->DropDataCall(); },
                         {{[&] { return dlg.m_nConnectState == CONNSTATE_WAITING; },
                           "the drop was not noticed"}})) {
            return;
        }
    }
}
BENCHMARK(BM_DropToConnected)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// From the replug on: the unplug before it is not counted.
void BM_ReplugToConnected(benchmark::State& state) {
    auto window = ConnectedWindow(state);
    if (!window) {
        return;
    }
    auto& dlg = *window->dlg;
    for (auto _ : state) {
        window->Simulator()->Unplug(true);
        if (!window->RunUntil([&] { return !dlg.m_pModem; })) {
            state.SkipWithError("the unplug was not noticed");
            return;
        }
        // The arrival opens the modem at once.
        if (!MeasureLoss(
                state, *window, [&] { window->Simulator()->Replug(); },
                {{[&] { return dlg.m_pModem != nullptr; }, "the replug was not noticed"}})) {
            return;
        }
    }
}
BENCHMARK(BM_ReplugToConnected)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU per second of a window that runs its loop (statistics timer included when connected).
void MeasureCpu(benchmark::State& state, CWindowOnSimulator& window) {
    for (auto _ : state) {
        const double before = CpuSeconds();
        const auto start = Clock::now();
        window.RunUntil([] { return false; }, std::chrono::seconds(5));
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["cpu_ms_per_s"] = (CpuSeconds() - before) * 1000.0 / wall;
    }
}

void BM_CpuConnected(benchmark::State& state) {
    if (auto window = ConnectedWindow(state)) {
        MeasureCpu(state, *window);
    }
}
BENCHMARK(BM_CpuConnected)->Unit(benchmark::kSecond)->Iterations(1);

void BM_CpuIdle(benchmark::State& state) {
    KeepAwayFromTheUser();
    CWindowOnSimulator window("", "qp715-bench-window");
    window.dlg->OnInitDialog();
    if (!window.RunUntilApn()) {
        state.SkipWithError("no APN");
        return;
    }
    MeasureCpu(state, window);
}
BENCHMARK(BM_CpuIdle)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
