// The modem dialogue on the simulator: how long a start takes from the first command written to
// the APN event, as the event happens, for the stored-settings road and for a search whose third
// candidate passes, and how long a stop takes.
//
// Every command costs at least the writer's 50 ms pause after it, or the module's answer time
// when that is longer, so the floor of a road is the sum of that over the commands written
// before the APN event (plus the ping's echoes, nothing here). "commands" counts the writes,
// "floor_ms" is that floor, "ratio" the measured time over the floor.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

#include "dialup/DialUp.h"
#include "dialup/sim/SimulatedRas.h"
#include "modem/EHSxModem.h"
#include "sim/Els62Simulator.h"
#include "stores/AppProfile.h"
#include "stores/Settings.h"
#include "tests/support/MemoryStores.h"
#include "ui/MessageLoop.h"

namespace {

using Clock = std::chrono::steady_clock;

// The platform's port, with the moment of each write kept.
class CTimedPort : public ISerialPort {
  public:
    explicit CTimedPort(std::unique_ptr<ISerialPort> port) : m_port(std::move(port)) {}
    OpenResult Open(const std::string& portName) override { return m_port->Open(portName); }
    int ReadBurst(char* buffer, int size, int waitMs) override {
        return m_port->ReadBurst(buffer, size, waitMs);
    }
    void InterruptRead() override { m_port->InterruptRead(); }
    bool Write(std::string_view data) override {
        {
            std::lock_guard lock(m_mutex);
            m_writes.push_back(Clock::now());
        }
        return m_port->Write(data);
    }
    void Close() override { m_port->Close(); }

    std::vector<Clock::time_point> Writes() const {
        std::lock_guard lock(m_mutex);
        return m_writes;
    }

  private:
    std::unique_ptr<ISerialPort> m_port;
    mutable std::mutex m_mutex;
    std::vector<Clock::time_point> m_writes;
};

// The simulator, the simulated dial-up service and the settings of one run.
struct Rig {
    explicit Rig(const sim::Scenario& scenario)
        : simulator(scenario),
          ras(scenario, [this](const std::string&) { return simulator.DataPortPath(); }) {
        InstallAppProfile(&profile, &vault);
        InstallRasApi(&ras);
    }
    ~Rig() {
        InstallRasApi(nullptr);
        InstallAppProfile(nullptr, nullptr);
    }
    CMemoryProfile profile;
    CMemoryVault vault;
    sim::CEls62Simulator simulator;
    CSimulatedRas ras;
};

// Handles the window's messages until the APN event; the moment it was handled.
Clock::time_point RunToApnEvent(CMessageLoop& window) {
    std::optional<Clock::time_point> apn;
    while (!apn) {
        window.RunOne(
            [&](const WindowMessage& m) {
                if (m.message == WM_MODEM_EVENT && m.code == MODEM_EVENT_APN) {
                    apn = Clock::now();
                }
            },
            Clock::time_point::max());
    }
    return *apn;
}

void RunToApnEvent(benchmark::State& state, const std::string& scenarioText, bool storedSettings) {
    const auto scenario = sim::ParseScenario(scenarioText).scenario.value();
    double commands = 0;
    double floorMs = 0;
    double total = 0;
    for (auto _ : state) {
        Rig rig(scenario);
        if (storedSettings) {
            rig.profile.WriteProfileInt(kSectionApn, kValuePass, 1);
            rig.profile.WriteProfileString(kSectionApn, kValueCcid, scenario.iccid);
            rig.profile.WriteProfileString(kSectionApn, kValueApn, "internet.telekom");
        }
        std::string error;
        if (!rig.simulator.Start(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        CMessageLoop window;
        auto port = std::make_unique<CTimedPort>(MakeSerialPort());
        const CTimedPort* timed = port.get();
        CEHSxModem modem(rig.simulator.AtPortPath(), std::move(port));
        modem.Start(&window);
        const Clock::time_point apn = RunToApnEvent(window);
        modem.Stop();
        const auto writes = timed->Writes();
        const auto before = std::count_if(writes.begin(), writes.end(),
                                          [&](Clock::time_point t) { return t < apn; });
        const double seconds = std::chrono::duration<double>(apn - writes.front()).count();
        state.SetIterationTime(seconds);
        // The last command before the event is answered within it, so n writes span n - 1
        // full command times plus that last answer.
        commands = static_cast<double>(before);
        floorMs = (commands - 1) * std::max(50, scenario.latencyMs) + scenario.latencyMs;
        total += seconds;
    }
    state.counters["commands"] = commands;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = total * 1000 / static_cast<double>(state.iterations()) / floorMs;
}

void BM_StoredSettingsRoad(benchmark::State& state) {
    RunToApnEvent(state, "", true);
}
BENCHMARK(BM_StoredSettingsRoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A module that takes longer than the writer's pause for every answer.
void BM_StoredSettingsRoadSlowModule(benchmark::State& state) {
    RunToApnEvent(state, "latency 120\n", true);
}
BENCHMARK(BM_StoredSettingsRoadSlowModule)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_SearchThirdCandidatePasses(benchmark::State& state) {
    RunToApnEvent(state, "ping-apns internet.v6.telekom\nping-rtt 0\nping-timeout 0\n", false);
}
BENCHMARK(BM_SearchThirdCandidatePasses)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// From the stop request to a modem object that has ended: its reader, writer and worker joined
// and its port closed. "idle": after the start's dialogue; "busy": with a command outstanding
// that the module never answers.
void StopModem(benchmark::State& state, const std::string& scenarioText, bool busy) {
    const auto scenario = sim::ParseScenario(scenarioText).scenario.value();
    for (auto _ : state) {
        Rig rig(scenario);
        std::string error;
        if (!rig.simulator.Start(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        CMessageLoop window;
        CEHSxModem modem(rig.simulator.AtPortPath(), MakeSerialPort());
        modem.Start(&window);
        RunToApnEvent(window);
        // Idle: the dialogue has gone quiet (no message for 300 ms, nothing outstanding).
        while (window.RunOne([](const WindowMessage&) {},
                             Clock::now() + std::chrono::milliseconds(300)) ||
               modem.m_serial.OutstandingCommand()) {
        }
        if (busy) {
            modem.SendCommand("AT+CSQ\r\n");
            rig.simulator.WaitForCommand("AT+CSQ", std::chrono::seconds(30));
        }
        const auto start = Clock::now();
        modem.Stop();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

void BM_StopModemIdle(benchmark::State& state) {
    StopModem(state, "", false);
}
BENCHMARK(BM_StopModemIdle)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

void BM_StopModemAnswerOutstanding(benchmark::State& state) {
    StopModem(state, "reply AT+CSQ => \\r\\n\n", true);  // never finished
}
BENCHMARK(BM_StopModemAnswerOutstanding)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5);

}  // namespace
