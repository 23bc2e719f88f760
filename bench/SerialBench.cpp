// The AT channel over a real pty with the simulator at zero latency: how long one command takes
// from the queue to its final result, and what an open port costs while nothing happens.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "modem/Serial.h"
#include "sim/Els62Simulator.h"

namespace {

// Signals each final result.
class CFinalResultWaiter : public ISerialReceiver {
  public:
    void OnReceive(const char* data, int count) override {
        std::lock_guard lock(m_mutex);
        m_text.append(data, static_cast<std::size_t>(count));
        if (m_text.find("OK\r\n") != std::string::npos) {
            m_text.clear();
            ++m_finals;
            m_changed.notify_all();
        }
    }
    void WaitFor(int finals) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_finals >= finals; });
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_text;
    int m_finals = 0;
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The simulator at zero latency and a port open on it, closed at the end.
struct COpenPort {
    sim::CEls62Simulator simulator{sim::Scenario{}};
    CFinalResultWaiter waiter;
    CSerial serial{MakeSerialPort()};

    // False, with the benchmark skipped, when the simulator does not start.
    bool Open(benchmark::State& state) {
        std::string error;
        if (!simulator.Start(&error)) {
            state.SkipWithError(error.c_str());
            return false;
        }
        serial.m_pReceiver = &waiter;
        serial.Open(simulator.AtPortPath());
        return true;
    }
    ~COpenPort() { serial.Close(); }
};

// Queue to final result of one command. Consecutive commands are at least 50 ms apart (the pause
// after each write); the round trip itself is what this measures.
void BM_CommandRoundTrip(benchmark::State& state) {
    COpenPort port;
    if (!port.Open(state)) {
        return;
    }
    port.serial.QueueCommand("ATE0\r\n");
    port.waiter.WaitFor(1);
    port.serial.CommandDone();
    int finals = 1;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(55));  // past the writer's pause
        const auto start = std::chrono::steady_clock::now();
        port.serial.QueueCommand("AT\r\n");
        port.waiter.WaitFor(++finals);
        const auto end = std::chrono::steady_clock::now();
        port.serial.CommandDone();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_CommandRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// CPU used by an open, idle port over 10 seconds (reader and writer both waiting).
void BM_IdlePortCpu(benchmark::State& state) {
    COpenPort port;
    if (!port.Open(state)) {
        return;
    }
    for (auto _ : state) {
        const double before = CpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        state.counters["cpu_ms_per_10s"] = (CpuSeconds() - before) * 1000;
    }
}
BENCHMARK(BM_IdlePortCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
