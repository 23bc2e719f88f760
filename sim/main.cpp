// els62-sim: the QP-715's cellular module on two pseudo-terminals, for trying the connection
// manager without hardware.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>

#include "sim/Els62Simulator.h"
#include "sim/SimulatorRegistry.h"

namespace {

// The documentation folder is a build-time macro pasted between two raw string literals.
constexpr const char* kHelp = R"(Usage: els62-sim [SCENARIO-FILE]

Simulates the Cinterion ELS62 module of the QP-715 USB LTE modem on two
pseudo-terminals and answers AT commands on them as the module does.

Standard output:
  line 1  the AT command port (give it to qp715-cli --port, or to any terminal)
  line 2  the data port, which answers the dial string ATD*99# with CONNECT

It runs until interrupted (Ctrl-C), until the scenario unplugs the device or
until the scenario ends. While it runs, qp715-manager --simulate and
qp715-cli --simulate (without a scenario of their own) use it instead of a
simulator of their own.

Without a scenario file it simulates a ready SIM on an LTE network (MCC 262,
MNC 01) with a good signal, where any APN answers the ping.

A scenario file sets the SIM, network, signal and its changes over time, which
APNs answer the ping, latency, split answers, unsolicited reports, verbatim
replies and unplugging. Every command is described in man els62-sim, and
what the simulator answers in
)" QP715_DOC_DIR R"(/simulator.md. In short:

  sim pin 1234                 network 262 01 "Telekom.de"
  tech 3G                      signal -95
  ping-apns internet.t-mobile  ping-timeout 50
  latency 20                   split 3 5
  reply AT+CGMI => \r\nCinterion\r\n\r\nOK\r\n
  at 5 signal -110             at 9 send \r\n+CIEV: rssi,1\r\n
  at 30 unplug                 unplug-on AT+COPS?

Options:
  -h, --help   show this text
  --version    show the version
)";

}  // namespace

int main(int argc, char** argv) {
    // A default scenario, used as it is when no file is given.
    sim::ScenarioResult loaded{sim::Scenario{}, {}};
    // Usage errors and unreadable scenario files exit with 2, a simulator that cannot start with
    // 1.
    if (argc > 2) {
        std::cerr << "els62-sim: too many arguments (see els62-sim --help)\n";
        return 2;
    }
    if (argc == 2) {
        if (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0) {
            std::cout << kHelp;
            return 0;
        }
        if (std::strcmp(argv[1], "--version") == 0) {
            std::cout << "els62-sim " QP715_VERSION "\n";
            return 0;
        }
        // Any other single argument, a misspelled option included, is taken as the scenario file's
        // path.
        loaded = sim::LoadScenarioFile(argv[1]);
        if (!loaded.scenario) {
            std::cerr << "els62-sim: " << argv[1] << ": " << loaded.error << "\n";
            return 2;
        }
    }
    // Signals are taken by sigwait below, never by a handler: the main thread sleeps until
    // Ctrl-C, a termination request or the simulator's own end, whichever comes first.
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGUSR1}) {
        sigaddset(&signals, signal);
    }
    // Blocked before the simulator starts, so every thread created afterwards inherits the mask
    // and none of them takes these signals; only the sigwait below collects them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    sim::CEls62Simulator simulator(*loaded.scenario);
    std::string error;
    if (!simulator.Start(&error)) {
        std::cerr << "els62-sim: " << error << "\n";
        return 1;
    }

    // Made absolute so the published registration names the file whatever the reader's working
    // directory; empty without a scenario file.
    const std::string scenarioFile =
        argc == 2 ? std::filesystem::absolute(argv[1]).string() : std::string();
    sim::CSimulatorRegistration registration;
    // An unplug withdraws the announcement so --simulate programs stop finding the ports; a replug
    // publishes them again through announce.
    simulator.SetUnplugHandler([&] { registration.Withdraw(); });
    const auto announce = [&] {
        std::string why;
        // A failed publish is only reported: the simulator keeps serving its ports.
        if (!registration.Publish(simulator.AtPortPath(), simulator.DataPortPath(), scenarioFile,
                                  &why)) {
            std::cerr << "els62-sim: cannot announce the ports (" << why
                      << "): programs started with --simulate will not find this simulator\n";
        }
    };
    simulator.SetReplugHandler(announce);
    announce();
    // Printed once announced, so that whoever reads the ports finds the announcement too.
    std::cout << simulator.AtPortPath() << "\n" << simulator.DataPortPath() << std::endl;

    // Waits in one-hour slices until the simulator reports its end, then sends SIGUSR1 to this
    // process so the main thread's sigwait returns; the loop ignores the jthread's stop token, so
    // joining it at the end of main waits until WaitUntilEnded returns true.
    std::jthread endWatch([&simulator] {
        while (!simulator.WaitUntilEnded(std::chrono::hours(1))) {
        }
        ::kill(::getpid(), SIGUSR1);
    });
    int signal = 0;
    // Whichever of the three signals comes first ends the wait; which one it was is not used.
    sigwait(&signals, &signal);
    // Stopped before main returns, as the handlers above capture the registration and the
    // simulator by reference.
    simulator.Stop();
    return 0;
}
