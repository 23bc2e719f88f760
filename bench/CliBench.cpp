// The console front end on the simulator (qp715-cli --simulate, the simulator in the same
// process), as a user runs it: how long Ctrl-C takes to end the process, idle and connected,
// and how often the idle process wakes up.
//
// Each run gets a home folder of its own and no session bus, so nothing reaches the user's
// settings or keyring (the password is kept for the run only).

#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// A qp715-cli process with a home folder of its own.
class CCliProcess {
  public:
    explicit CCliProcess(std::vector<std::string> args)
        : m_home(MakeHome()),
          m_process(WithProgram(std::move(args)), Environment(m_home),
                    CChildProcess::Errors::Quiet) {}
    ~CCliProcess() {
        if (m_process.Started()) {
            m_process.End(SIGKILL);
        }
        fs::remove_all(m_home);
    }

    // Reads the output until the text has appeared; false when the output ended first.
    bool WaitForOutput(const std::string& text) {
        return m_process.ReadUntil(text).find(text) != std::string::npos;
    }

    // Ctrl-C, and the time until the process has ended.
    double Interrupt() {
        const auto start = Clock::now();
        m_process.End(SIGINT);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    // The times the process's threads have gone to sleep so far (each sleep ends in a wake-up;
    // preemptions by other programs do not count), and how many threads it has.
    std::pair<long, int> WakeUps() const {
        long switches = 0;
        int threads = 0;
        for (const auto& task :
             fs::directory_iterator("/proc/" + std::to_string(m_process.Pid()) + "/task")) {
            std::ifstream status(task.path() / "status");
            ++threads;
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                    switches += std::strtol(line.c_str() + line.find(':') + 1, nullptr, 10);
                }
            }
        }
        return {switches, threads};
    }

    bool Started() const { return m_process.Started(); }

  private:
    static fs::path MakeHome() {
        fs::path home =
            fs::temp_directory_path() / ("qp715-bench-home-" + std::to_string(::getpid()));
        fs::create_directories(home);
        return home;
    }
    static std::vector<std::string> WithProgram(std::vector<std::string> args) {
        args.insert(args.begin(), QP715_CLI);
        return args;
    }
    // No session bus: nothing reaches the user's keyring.
    static std::vector<std::string> Environment(const fs::path& home) {
        return {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
                "XDG_DATA_HOME=" + (home / "data").string(), "PATH=/usr/bin:/bin"};
    }

    fs::path m_home;
    CChildProcess m_process;
};

constexpr const char* kApnFound = "MODEM_EVENT_PASSWORD";
constexpr const char* kConnected = "WM_RASDIAL_EVENT RASCS_Connected 0";

void StopCli(benchmark::State& state, std::vector<std::string> args, const char* ready) {
    for (auto _ : state) {
        CCliProcess cli(args);
        if (!cli.Started() || !cli.WaitForOutput(ready)) {
            state.SkipWithError("qp715-cli did not get ready");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let the dialogue settle
        state.SetIterationTime(cli.Interrupt());
    }
}

void BM_CliStopIdle(benchmark::State& state) {
    StopCli(state, {"--simulate"}, kApnFound);
}
BENCHMARK(BM_CliStopIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Connected: the stop hangs up and prints the connection's end before the process ends.
void BM_CliStopConnected(benchmark::State& state) {
    StopCli(state, {"--simulate", "--connect"}, kConnected);
}
BENCHMARK(BM_CliStopConnected)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Wake-ups per second of every thread over 60 s, once the dialogue is quiet: an idle process
// wakes less than once in 20 s, so a shorter window could not tell.
void WakeUps(benchmark::State& state, std::vector<std::string> args, const char* ready) {
    for (auto _ : state) {
        CCliProcess cli(args);
        if (!cli.Started() || !cli.WaitForOutput(ready)) {
            state.SkipWithError("qp715-cli did not get ready");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const auto [before, threads] = cli.WakeUps();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(60));
        const auto after = cli.WakeUps().first;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["wakeups_per_s"] = static_cast<double>(after - before) / seconds;
        state.counters["threads"] = threads;
    }
}

void BM_CliWakeUpsIdle(benchmark::State& state) {
    WakeUps(state, {"--simulate"}, kApnFound);
}
BENCHMARK(BM_CliWakeUpsIdle)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_CliWakeUpsConnected(benchmark::State& state) {
    WakeUps(state, {"--simulate", "--connect"}, kConnected);
}
BENCHMARK(BM_CliWakeUpsConnected)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
