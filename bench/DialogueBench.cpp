// The modem dialogue on the simulator at zero latency: time from the start of a modem object
// to the APN events, for the stored-settings road and for a search whose third candidate
// passes. Every command costs at least the writer's 50 ms pause, so the floor is 50 ms times
// the commands sent; the counter "floor_ms" reports it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QString>
#include <atomic>
#include <chrono>

#include "dialup/DialUp.h"
#include "dialup/sim/SimulatedRas.h"
#include "modem/EHSxModem.h"
#include "sim/Els62Simulator.h"
#include "stores/AppProfile.h"
#include "stores/Settings.h"
#include "stores/qt/QtProfile.h"
#include "tests/support/MemoryStores.h"
#include "ui/MessageLoop.h"

namespace {

QString FreshProfileName() {
    static std::atomic<int> counter{0};
    return QString("qp715-bench-%1-%2").arg(::getpid()).arg(counter++);
}

// One start up to the password event; the simulated time and the commands it took.
void RunToApnEvents(benchmark::State& state, const char* scenarioText, bool storedSettings) {
    const auto scenario = sim::ParseScenario(scenarioText).scenario.value();
    double commands = 0;
    for (auto _ : state) {
        CQtProfile profile(FreshProfileName());
        CMemoryVault vault;
        InstallAppProfile(&profile, &vault);
        if (storedSettings) {
            profile.WriteProfileInt(kSectionApn, kValuePass, 1);
            profile.WriteProfileString(kSectionApn, kValueCcid, " " + scenario.iccid);
            profile.WriteProfileString(kSectionApn, kValueApn, "internet.telekom");
        }
        sim::CEls62Simulator simulator(scenario);
        std::string error;
        if (!simulator.Start(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        CSimulatedRas ras(scenario, [&](const std::string&) { return simulator.DataPortPath(); });
        InstallRasApi(&ras);
        CMessageLoop window;
        CEHSxModem modem(simulator.AtPortPath(), MakeSerialPort());
        bool done = false;
        const auto start = std::chrono::steady_clock::now();
        modem.Start(&window);
        while (!done) {
            window.RunOne(
                [&](const WindowMessage& m) {
                    done = done || (m.message == WM_MODEM_EVENT && m.code == MODEM_EVENT_PASSWORD);
                },
                std::chrono::steady_clock::time_point::max());
        }
        const auto end = std::chrono::steady_clock::now();
        commands = static_cast<double>(simulator.Commands().size());
        modem.Stop();
        InstallAppProfile(nullptr, nullptr);
        InstallRasApi(nullptr);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["commands"] = commands;
    state.counters["floor_ms"] = commands * 50;
}

void BM_StoredSettingsRoad(benchmark::State& state) {
    RunToApnEvents(state, "", true);
}
BENCHMARK(BM_StoredSettingsRoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchThirdCandidatePasses(benchmark::State& state) {
    RunToApnEvents(state, "ping-apns internet.v6.telekom\nping-rtt 0\nping-timeout 0\n", false);
}
BENCHMARK(BM_SearchThirdCandidatePasses)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
