#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/WakeSignal.h"
#include "sim/Els62Module.h"
#include "sim/ModuleLine.h"
#include "sim/NetworkSide.h"
#include "sim/Scenario.h"

namespace sim {

// The simulated module on two lines (pseudo-terminals; in-process lines on Windows, see
// ModuleLine.h): the AT port and the data port. A thread of
// its own answers commands with the scenario's latency and write splitting, runs the
// scenario's timeline, unplugs the device (closes both ports) when the scenario says so and
// plugs it back in (a new pair of ports, a module started afresh with the same SIM). The run
// ends at an unplug that no replug follows. With a network side in the scenario, a data call
// on the data port carries its bytes to and from that command until either end stops it. A host
// that closes a port during a call lets go of the line as a real port drops DTR: the module
// does what its &D setting says.
class CEls62Simulator {
  public:
    explicit CEls62Simulator(Scenario scenario);
    ~CEls62Simulator();
    CEls62Simulator(const CEls62Simulator&) = delete;
    CEls62Simulator& operator=(const CEls62Simulator&) = delete;

    bool Start(std::string* error);
    void Stop();

    // The ports of the device as it is plugged in now (new ones after a replug). Any thread.
    std::string AtPortPath() const;
    std::string DataPortPath() const;
    const Scenario& GetScenario() const { return m_scenario; }

    // Any thread. Unplug closes both ports at once, as pulling the stick out does, and ends the
    // run unless it is to go on for a Replug, which plugs the device back in.
    void Unplug(bool replugFollows = false);
    void Replug();
    // Writes bytes to the AT port as the module would on its own (reports, garbage).
    void Send(const std::string& bytes);
    // The network ends the data call.
    void DropDataCall();
    // The network delivers a short message now, as "at <t> sms" does.
    void DeliverSms(const ScenarioSms& sms);

    // Called on the simulator's thread when the device is unplugged (by the scenario or Unplug)
    // and when it is plugged back in.
    void SetUnplugHandler(std::function<void()> handler);
    void SetReplugHandler(std::function<void()> handler);

    // Called on the simulator's thread after each command line the AT port receives, for a
    // watcher that must not poll Commands().
    void SetCommandObserver(std::function<void()> observer);

    // The command lines received on the AT port, in order.
    std::vector<std::string> Commands() const;
    // Waits until the AT port has received this command line count times; false on time-out.
    bool WaitForCommand(const std::string& command, std::chrono::milliseconds timeout,
                        int count = 1) const;
    // Waits until the simulator has ended (unplugged, scenario end or Stop).
    bool WaitUntilEnded(std::chrono::milliseconds timeout) const;
    // Waits until hosts have let go of the port during a call this many times; false on time-out.
    bool WaitUntilHostLetGo(int port, std::chrono::milliseconds timeout, int count = 1) const;

  private:
    enum class Kind { Write, Action, LineHangUp };
    struct Scheduled {
        std::chrono::steady_clock::time_point due;
        Kind kind;
        int port;
        std::string bytes;  // Write: the bytes; Action: unused
        TimedAction action;
        std::chrono::steady_clock::time_point latest;  // LineHangUp: the carrier's last moment
    };
    struct Request {
        enum class What { Unplug, UnplugForReplug, Replug, Send, Drop, Sms } what;
        std::string bytes;
        ScenarioSms sms;
    };

    void Run(std::stop_token stop);
    // Calls the handler, if set, with m_handlerMutex held.
    void CallHandler(const std::function<void()>& handler);
    void ReadPort(int port);
    // Bytes from the host: command lines (S3 ends one, S5 erases, A/ repeats the last) or, in
    // data mode, the call's data.
    void Receive(int port, const std::string& bytes);
    void CommandLine(int port, const std::string& line);
    // Every host descriptor of the port is closed: DTR drops.
    void HostLetGo(int port);
    // Lets go of the client end of the ports whose call watches DTR, and holds the others.
    void WatchHosts();
    void Respond(int port, const Response& response);
    void Schedule(int port, int delayMs, const std::string& bytes);
    void RunAction(const TimedAction& action);
    void TakeRequests();
    void DoUnplug(bool end);
    void DoReplug();
    // The network ends the data call.
    void Drop();
    // The NO CARRIER of every data call, and the line back in command mode.
    void ScheduleDropReports();
    // The data port entered data mode: the network side takes the call.
    void StartCall();
    // The call with the network side ends: the relay stops, then NO CARRIER and the line is hung
    // up, as a modem drops its carrier.
    void EndCall();
    void RelayFromNetwork();
    void HangUpDataLine(std::chrono::steady_clock::time_point latest);
    // A replug is still to come in the timeline.
    bool ReplugScheduled() const;

    Scenario m_scenario;
    std::unique_ptr<CEls62Module> m_module;  // a new one at every replug
    bool m_bPlugged = true;                  // simulator thread only
    CModuleLine m_ports[2];
    CNetworkSide m_network;
    std::string m_input[2];
    std::chrono::steady_clock::time_point m_busyUntil[2];
    std::vector<Scheduled> m_schedule;
    bool m_bEnded = false;  // simulator thread only; m_bEndedShared for the others

    CWakeSignal m_wake;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Request> m_requests;
    std::vector<std::string> m_commands;
    int m_letGo[2] = {0, 0};
    bool m_bEndedShared = false;
    // Held while a handler runs: replacing one waits for a call under way, so that what the old
    // handler reaches may go away as soon as the setter returns.
    std::mutex m_handlerMutex;
    std::function<void()> m_onUnplug;   // guarded by m_handlerMutex
    std::function<void()> m_onReplug;   // guarded by m_handlerMutex
    std::function<void()> m_onCommand;  // guarded by m_handlerMutex
    std::string m_portPaths[2];         // guarded by m_mutex

    std::jthread m_thread;
};

}  // namespace sim
