#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "modem/posix/WakePipe.h"
#include "sim/Els62Module.h"
#include "sim/PseudoTerminal.h"
#include "sim/Scenario.h"

namespace sim {

// The simulated module on two pseudo-terminals: the AT port and the data port. A thread of
// its own answers commands with the scenario's latency and write splitting, runs the
// scenario's timeline and unplugs the device (closes both ports) when the scenario says so.
class CEls62Simulator {
  public:
    explicit CEls62Simulator(Scenario scenario);
    ~CEls62Simulator();
    CEls62Simulator(const CEls62Simulator&) = delete;
    CEls62Simulator& operator=(const CEls62Simulator&) = delete;

    bool Start(std::string* error);
    void Stop();

    const std::string& AtPortPath() const { return m_ports[0].SlavePath(); }
    const std::string& DataPortPath() const { return m_ports[1].SlavePath(); }
    const Scenario& GetScenario() const { return m_scenario; }

    // Any thread. Unplug closes both ports at once, as pulling the stick out does.
    void Unplug();
    // Writes bytes to the AT port as the module would on its own (reports, garbage).
    void Send(const std::string& bytes);
    // The network ends the data call.
    void DropDataCall();

    // Called on the simulator's thread when the device is unplugged (by the scenario or Unplug).
    void SetUnplugHandler(std::function<void()> handler);

    // The command lines received on the AT port, in order.
    std::vector<std::string> Commands() const;
    // Waits until the AT port has received this command line count times; false on time-out.
    bool WaitForCommand(const std::string& command, std::chrono::milliseconds timeout,
                        int count = 1) const;
    // Waits until the simulator has ended (unplugged, scenario end or Stop).
    bool WaitUntilEnded(std::chrono::milliseconds timeout) const;

  private:
    enum class Kind { Write, Action };
    struct Scheduled {
        std::chrono::steady_clock::time_point due;
        Kind kind;
        int port;
        std::string bytes;  // Write: the bytes; Action: unused
        TimedAction action;
    };
    struct Request {
        enum class What { Unplug, Send, Drop } what;
        std::string bytes;
    };

    void Run(std::stop_token stop);
    void ReadPort(int port);
    void Respond(int port, const Response& response);
    void Schedule(int port, int delayMs, const std::string& bytes);
    void RunAction(const TimedAction& action);
    void WriteAll(int port, const std::string& bytes);
    void TakeRequests();
    void DoUnplug();

    Scenario m_scenario;
    CEls62Module m_module;
    CPseudoTerminal m_ports[2];
    std::string m_input[2];
    std::chrono::steady_clock::time_point m_busyUntil[2];
    std::vector<Scheduled> m_schedule;
    bool m_bEnded = false;  // simulator thread only; m_bEndedShared for the others

    CWakePipe m_wake;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Request> m_requests;
    std::vector<std::string> m_commands;
    bool m_bEndedShared = false;
    std::function<void()> m_onUnplug;

    std::jthread m_thread;
};

}  // namespace sim
