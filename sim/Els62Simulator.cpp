/*
 * Runs a simulated module on its own thread: the two pseudo-terminal ports, a wake pipe and an
 * optional network side are waited on together, and a schedule ordered by time holds writes to the
 * ports, hang-ups of the data line and the scenario's timed actions. The public methods called
 * from other threads only queue a request under m_mutex and wake the loop, and TakeRequests
 * carries the requests out on the loop thread, so while that thread runs it alone drives the
 * module, the schedule and the ports. Bytes read from a port are gathered into command lines for
 * CEls62Module, and its timed answers are queued behind m_busyUntil so that each port's output
 * stays in order. The commands seen on the AT port, the count of host closes and the end of the
 * run are published under m_mutex with m_changed, on which the Wait methods block.
 */
#include "sim/Els62Simulator.h"

#include <algorithm>

#include "sim/Els62Text.h"

namespace sim {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// The longest the carrier stays after NO CARRIER for a host that does not read it, and how
// often the simulator looks whether the host has read it.
constexpr int kCarrierDropMs = 2000;
constexpr int kCarrierCheckMs = 20;

}  // namespace

// CEls62Module keeps a reference to the scenario, so it is given the simulator's own moved copy,
// which lives as long as the module does.
CEls62Simulator::CEls62Simulator(Scenario scenario)
    : m_scenario(std::move(scenario)), m_module(std::make_unique<CEls62Module>(m_scenario)) {}

// Stop joins the thread before any member goes away.
CEls62Simulator::~CEls62Simulator() {
    Stop();
}

// error must not be null; on failure it holds the reason. Each timeline entry becomes an action
// due at start plus atSeconds: 1.5 gives start + 1500 ms.
bool CEls62Simulator::Start(std::string* error) {
    if (!m_wake.Valid()) {
        *error = "cannot create a pipe";
        return false;
    }
    if (!m_ports[0].Open(error) || !m_ports[1].Open(error)) {
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_portPaths[0] = m_ports[0].SlavePath();
        m_portPaths[1] = m_ports[1].SlavePath();
    }
    const auto start = Clock::now();
    // Neither port waits for earlier output, so the first answer is due at once.
    m_busyUntil[0] = m_busyUntil[1] = start;
    for (const TimedAction& action : m_scenario.timeline) {
        const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(action.atSeconds));
        m_schedule.push_back({due, Kind::Action, 0, {}, action, {}});
    }
    // The thread starts last, so the paths and schedule are complete before Run reads the schedule
    // without a lock.
    m_thread = std::jthread([this](std::stop_token stop) { Run(stop); });
    return true;
}

// request_stop alone would not end a WaitForAny with no timeout, so Wake interrupts it. A second
// call finds the thread no longer joinable and only closes again and notifies.
void CEls62Simulator::Stop() {
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_wake.Wake();
        m_thread.join();
    }
    m_network.Close();
    for (auto& port : m_ports) {
        port.Close();
    }
    std::lock_guard lock(m_mutex);
    m_bEndedShared = true;
    m_changed.notify_all();
}

// UnplugForReplug leaves the run going; a plain Unplug ends it.
void CEls62Simulator::Unplug(bool replugFollows) {
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(
            {replugFollows ? Request::What::UnplugForReplug : Request::What::Unplug, {}, {}});
    }
    m_wake.Wake();
}

void CEls62Simulator::Replug() {
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({Request::What::Replug, {}, {}});
    }
    m_wake.Wake();
}

std::string CEls62Simulator::AtPortPath() const {
    std::lock_guard lock(m_mutex);
    return m_portPaths[0];
}

std::string CEls62Simulator::DataPortPath() const {
    std::lock_guard lock(m_mutex);
    return m_portPaths[1];
}

// The bytes go to the AT port as unsolicited output, behind anything already queued there.
void CEls62Simulator::Send(const std::string& bytes) {
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({Request::What::Send, bytes, {}});
    }
    m_wake.Wake();
}

void CEls62Simulator::DropDataCall() {
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({Request::What::Drop, {}, {}});
    }
    m_wake.Wake();
}

void CEls62Simulator::DeliverSms(const ScenarioSms& sms) {
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({Request::What::Sms, {}, sms});
    }
    m_wake.Wake();
}

void CEls62Simulator::SetUnplugHandler(std::function<void()> handler) {
    std::lock_guard lock(m_handlerMutex);
    m_onUnplug = std::move(handler);
}

void CEls62Simulator::SetCommandObserver(std::function<void()> observer) {
    std::lock_guard lock(m_handlerMutex);
    m_onCommand = std::move(observer);
}

void CEls62Simulator::SetReplugHandler(std::function<void()> handler) {
    std::lock_guard lock(m_handlerMutex);
    m_onReplug = std::move(handler);
}

std::vector<std::string> CEls62Simulator::Commands() const {
    std::lock_guard lock(m_mutex);
    return m_commands;
}

// True once command, compared as the whole received line, has been seen at least count times
// before the timeout.
bool CEls62Simulator::WaitForCommand(const std::string& command, milliseconds timeout,
                                     int count) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] {
        return std::count(m_commands.begin(), m_commands.end(), command) >= count;
    });
}

bool CEls62Simulator::WaitUntilEnded(milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_bEndedShared; });
}

bool CEls62Simulator::WaitUntilHostLetGo(int port, milliseconds timeout, int count) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_letGo[port] >= count; });
}

// stable_sort keeps items with the same due time in the order they were queued, so the parts of
// one answer are written in order.
void CEls62Simulator::Run(std::stop_token stop) {
    while (!stop.stop_requested() && !m_bEnded) {
        std::stable_sort(m_schedule.begin(), m_schedule.end(),
                         [](const Scheduled& a, const Scheduled& b) { return a.due < b.due; });
        // With nothing scheduled the wait has no timeout. Otherwise it is rounded up so the loop
        // does not wake early: a front item due in 2.3 ms gives 3, and an overdue one gives 0.
        int timeout = -1;
        if (!m_schedule.empty()) {
            const auto left =
                std::chrono::ceil<milliseconds>(m_schedule.front().due - Clock::now()).count();
            timeout = static_cast<int>(std::max<long long>(0, left));
        }
        const NativeWaitable waitables[4] = {m_ports[0].Waitable(), m_ports[1].Waitable(),
                                             m_wake.Waitable(), m_network.Waitable()};
        bool ready[4] = {};
        if (!WaitForAny(waitables, 4, timeout, ready)) {
            break;
        }
        // Requests come first, then port input, then the network, then whatever is due.
        if (ready[2]) {
            m_wake.Drain();
            TakeRequests();
        }
        for (int port = 0; port < 2 && !m_bEnded; ++port) {
            if (ready[port]) {
                ReadPort(port);
            }
        }
        if (ready[3] && m_network.Running()) {
            RelayFromNetwork();
        }
        // Everything that is due, in order; an action may end the run.
        while (!m_bEnded && !m_schedule.empty() && m_schedule.front().due <= Clock::now()) {
            // The item is taken off before it runs, because an action may add to or erase from the
            // schedule.
            Scheduled next = std::move(m_schedule.front());
            m_schedule.erase(m_schedule.begin());
            if (next.kind == Kind::Write) {
                m_ports[next.port].Write(next.bytes);
            } else if (next.kind == Kind::LineHangUp) {
                HangUpDataLine(next.latest);
            } else {
                RunAction(next.action);
            }
        }
        WatchHosts();
    }
    // Published after the loop ends for any reason, so WaitUntilEnded wakes.
    std::lock_guard lock(m_mutex);
    m_bEndedShared = true;
    m_changed.notify_all();
}

// The lock is held only for the swap, so the requests and any handlers they call run without
// m_mutex; requests queued meanwhile wait for the next wake.
void CEls62Simulator::TakeRequests() {
    std::vector<Request> requests;
    {
        std::lock_guard lock(m_mutex);
        requests.swap(m_requests);
    }
    for (const Request& request : requests) {
        switch (request.what) {
            case Request::What::Unplug:
            case Request::What::UnplugForReplug:
                DoUnplug(request.what == Request::What::Unplug);
                break;
            case Request::What::Replug:
                DoReplug();
                break;
            case Request::What::Send:
                Schedule(0, 0, request.bytes);
                break;
            case Request::What::Drop:
                Drop();
                break;
            case Request::What::Sms:
                // A short message requested while unplugged is lost.
                if (m_bPlugged) {
                    Schedule(0, 0, m_module->Deliver(request.sms));
                }
                break;
        }
    }
}

void CEls62Simulator::ReadPort(int port) {
    char buffer[1024];
    const int got = m_ports[port].Read(buffer, sizeof buffer);
    // A failed read counts as the host closing the port.
    if (got < 0) {
        HostLetGo(port);
    } else if (got > 0) {
        Receive(port, std::string(buffer, static_cast<size_t>(got)));
    }
}

// Input is taken byte by byte until the module enters data mode; the rest of the chunk then goes
// as data in one piece. With "ATD*99#\r\nhello" the dial runs at the CR, the LF is skipped, and
// "hello" goes to the data path.
void CEls62Simulator::Receive(int port, const std::string& bytes) {
    std::string& input = m_input[port];
    // The loop stops once an answer has unplugged the module or the run has ended.
    for (std::size_t i = 0; i < bytes.size() && m_bPlugged && !m_bEnded; ++i) {
        if (m_module->InDataMode(port)) {
            const std::string data = bytes.substr(i);
            // Without a running network side, or on the AT port, the module sees the data itself
            // and watches for "+++".
            if (port == CEls62Module::kDataPort && m_network.Running()) {
                // The call's bytes go to the network unchanged; "+++" is data here.
                m_network.Write(data);
            } else {
                Respond(port, m_module->HandleData(port, data));
            }
            return;
        }
        const char c = bytes[i];
        if (c == m_module->LineEnd(port)) {
            std::string line;
            line.swap(input);
            CommandLine(port, line);
            // The LF that may follow the line end of a dial is not yet the call's.
            if (m_module->InDataMode(port) && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
        } else if (c == m_module->Backspace(port)) {
            if (!input.empty()) {
                input.pop_back();
            }
        } else if (c != '\n' || !input.empty()) {  // the LF after a line end is dropped
            input += c;
            // "A/" repeats the last line and runs as soon as it is typed, with no line end; the
            // case is ignored.
            if (Upper(input) == "A/") {
                input.clear();
                CommandLine(port, "A/");
            } else if (input.size() > 4096) {
                input.clear();  // a host that never ends its line
            }
        }
    }
}

// Empty lines are neither recorded nor answered. Only AT port lines are recorded, and the observer
// runs before the module answers.
void CEls62Simulator::CommandLine(int port, const std::string& line) {
    if (line.empty()) {
        return;
    }
    if (port == CEls62Module::kAtPort) {
        {
            std::lock_guard lock(m_mutex);
            m_commands.push_back(line);
            m_changed.notify_all();
        }
        CallHandler(m_onCommand);
    }
    const bool wasInDataMode = m_module->InDataMode(port);
    Respond(port, m_module->HandleCommand(port, line));
    // The network side is only used for the data port, and only when the scenario gives one.
    if (port != CEls62Module::kDataPort || m_scenario.networkSide.empty()) {
        return;
    }
    // Entering data mode starts the network side of the call; a call that is up but held keeps it
    // running.
    if (!wasInDataMode && m_module->InDataMode(port) && !m_network.Running()) {
        StartCall();
    } else if (m_network.Running() && !m_module->CallUp(port)) {
        m_network.Close();  // the held call was hung up (ATH, ATZ)
    }
}

// Pending writes and later reports for this port are dropped, while actions and the other port's
// items stay; the port's output is no longer held back by them.
void CEls62Simulator::HostLetGo(int port) {
    // What the module still had for the host goes with the line, as on a closed port.
    std::erase_if(m_schedule, [port](const Scheduled& item) {
        return item.kind != Kind::Action && item.port == port;
    });
    m_busyUntil[port] = Clock::now();
    m_input[port].clear();
    m_module->HostLetGo(port);
    if (port == CEls62Module::kDataPort && m_network.Running() && !m_module->CallUp(port)) {
        m_network.Close();
    }
    m_ports[port].HoldClientEnd(true);
    std::lock_guard lock(m_mutex);
    ++m_letGo[port];
    m_changed.notify_all();
}

// Keeps each line's held client end in step with FollowsDtr, checked after every turn of the loop;
// nothing happens while unplugged.
void CEls62Simulator::WatchHosts() {
    if (!m_bPlugged) {
        return;
    }
    for (int port = 0; port < 2; ++port) {
        CModuleLine& line = m_ports[port];
        const bool watch = m_module->FollowsDtr(port);
        if (watch && line.ClientEndHeld()) {
            line.ReleaseClientEnd();
        } else if (!watch && !line.ClientEndHeld()) {
            line.HoldClientEnd(false);
        }
    }
}

// Pieces go through Schedule, each delay counted from the end of the piece before. Later lines are
// counted from the end of the answer and do not move m_busyUntil: with OK last and a later +CUSD
// at 3000 ms, +CUSD comes 3 s after OK, and the next command's answer does not wait for it.
void CEls62Simulator::Respond(int port, const Response& response) {
    for (const Output& piece : response.pieces) {
        Schedule(port, piece.delayMs, piece.text);
    }
    for (const Output& piece : response.later) {
        m_schedule.push_back({m_busyUntil[port] + milliseconds(piece.delayMs),
                              Kind::Write,
                              port,
                              piece.text,
                              {},
                              {}});
    }
    // The run goes on after the unplug only if the timeline still holds a replug.
    if (response.unplug) {
        DoUnplug(!ReplugScheduled());
    }
}

// The bytes are split into splitParts parts, at least 1 and no more than there are bytes, the last
// part taking the rest, with splitPauseMs between parts. Ten bytes in 3 parts give 3, 3 and 4
// bytes due at t, t+p and t+2p, and m_busyUntil becomes t+2p. Empty bytes still give one empty
// write.
void CEls62Simulator::Schedule(int port, int delayMs, const std::string& bytes) {
    auto due = std::max(Clock::now(), m_busyUntil[port]) + milliseconds(delayMs);
    const int parts =
        std::max(1, std::min<int>(m_scenario.splitParts, static_cast<int>(bytes.size())));
    const std::size_t size = bytes.size() / static_cast<std::size_t>(parts);
    for (int i = 0; i < parts; ++i) {
        const std::size_t from = size * static_cast<std::size_t>(i);
        const std::size_t length = i + 1 == parts ? bytes.size() - from : size;
        if (i > 0) {
            due += milliseconds(m_scenario.splitPauseMs);
        }
        m_schedule.push_back({due, Kind::Write, port, bytes.substr(from, length), {}, {}});
    }
    m_busyUntil[port] = due;
}

// An unknown action, or an unknown tech name, does nothing. The reports of send, sms, signal,
// radio and tech go to the AT port.
void CEls62Simulator::RunAction(const TimedAction& action) {
    if (action.action == "unplug") {
        DoUnplug(!ReplugScheduled());
    } else if (action.action == "replug") {
        DoReplug();
    } else if (action.action == "end") {
        m_bEnded = true;
    } else if (action.action == "send") {
        Schedule(0, 0, action.argument);
    } else if (action.action == "sms") {
        Schedule(0, 0, m_module->Deliver(*ParseSms(action.argument)));
    } else if (action.action == "drop") {
        Drop();
    } else if (action.action == "signal") {
        Schedule(0, 0, m_module->SetSignal(std::stoi(action.argument)));
    } else if (action.action == "radio") {
        Schedule(0, 0, m_module->SetRadio(action.argument == "on"));
    } else if (action.action == "tech") {
        static const std::pair<const char*, RadioTech> kTechs[] = {
            {"2G", RadioTech::Gsm},
            {"3G", RadioTech::Umts},
            {"4G", RadioTech::Lte},
            {"searching", RadioTech::Searching},
            {"limited", RadioTech::Limited}};
        for (const auto& [name, tech] : kTechs) {
            if (action.argument == name) {
                Schedule(0, 0, m_module->SetTech(tech));
            }
        }
    }
}

// Without a network side, only the module's NO CARRIER reports are sent.
void CEls62Simulator::Drop() {
    if (m_network.Running()) {
        EndCall();
    } else {
        ScheduleDropReports();
    }
}

void CEls62Simulator::ScheduleDropReports() {
    for (const auto& [port, text] : m_module->DropDataCalls()) {
        Schedule(port, 0, text);
    }
}

void CEls62Simulator::StartCall() {
    std::string error;
    if (!m_network.Start(m_scenario.networkSide, &error)) {
        // The module hears NO CARRIER at once, but m_network stays closed.
        ScheduleDropReports();  // no network to be had: the call fails at once
    }
}

void CEls62Simulator::RelayFromNetwork() {
    char buffer[4096];
    const int got = m_network.Read(buffer, sizeof buffer);
    // A read of 0 bytes does nothing.
    if (got > 0 && !m_module->InDataMode(CEls62Module::kDataPort)) {
        return;  // a call held in command mode: what the network sends is lost
    }
    if (got > 0) {
        // After CONNECT and whatever else the data port still has to write.
        Schedule(CEls62Module::kDataPort, 0, std::string(buffer, static_cast<size_t>(got)));
    } else if (got < 0) {
        EndCall();  // the network side has ended the call
    }
}

// The first check comes kCarrierCheckMs after the data port's last queued write, and waiting stops
// kCarrierDropMs after that: with output queued until now+100 ms, the check is at now+120 and the
// latest is now+2120.
void CEls62Simulator::EndCall() {
    m_network.Close();
    ScheduleDropReports();
    // The bytes written last may still be on their way into the line's input when the write is
    // done; the first look is a moment later.
    const auto due = std::max(Clock::now(), m_busyUntil[CEls62Module::kDataPort]) +
                     milliseconds(kCarrierCheckMs);
    m_schedule.push_back({due,
                          Kind::LineHangUp,
                          CEls62Module::kDataPort,
                          {},
                          {},
                          due + milliseconds(kCarrierDropMs)});
}

void CEls62Simulator::HangUpDataLine(Clock::time_point latest) {
    // A pty has no carrier to drop: the line is closed, which the host sees as a hang-up, and the
    // port comes back as a new pty. A hang-up discards what the host has not read, so it waits
    // (briefly) until the host has read NO CARRIER, as a modem drops its carrier after it.
    CModuleLine& line = m_ports[CEls62Module::kDataPort];
    // Checked again every kCarrierCheckMs until the host has read everything or the latest time
    // has passed.
    if (line.Unread() > 0 && Clock::now() < latest) {
        m_schedule.push_back({Clock::now() + milliseconds(kCarrierCheckMs),
                              Kind::LineHangUp,
                              CEls62Module::kDataPort,
                              {},
                              {},
                              latest});
        return;
    }
    line.Close();
    m_input[CEls62Module::kDataPort].clear();
    std::string error;
    // The reopened port has a new path, which DataPortPath then returns.
    if (!line.Open(&error)) {
        DoUnplug(true);  // no pty to be had: the device is gone
        return;
    }
    std::lock_guard lock(m_mutex);
    m_portPaths[CEls62Module::kDataPort] = line.SlavePath();
}

// While unplugged, a second unplug can end the run but never revive it. Only actions stay in the
// schedule, so a timeline replug can still come.
void CEls62Simulator::DoUnplug(bool end) {
    if (!m_bPlugged) {
        m_bEnded = m_bEnded || end;
        return;
    }
    m_network.Close();
    for (auto& port : m_ports) {
        port.Close();
    }
    // What the module was still to write goes with it; the timeline goes on.
    std::erase_if(m_schedule, [](const Scheduled& item) { return item.kind != Kind::Action; });
    m_bPlugged = false;
    m_bEnded = end;
    CallHandler(m_onUnplug);
}

// Only replug actions still pending in the timeline count; a Replug() request does not.
bool CEls62Simulator::ReplugScheduled() const {
    return std::any_of(m_schedule.begin(), m_schedule.end(), [](const Scheduled& item) {
        return item.kind == Kind::Action && item.action.action == "replug";
    });
}

void CEls62Simulator::DoReplug() {
    if (m_bPlugged) {
        return;
    }
    std::string error;
    if (!m_ports[0].Open(&error) || !m_ports[1].Open(&error)) {
        m_bEnded = true;  // no pty to be had: the device stays away
        return;
    }
    // The module starts afresh (echo on, no PIN entered); the SIM keeps what it knows.
    m_module = std::make_unique<CEls62Module>(m_scenario, m_module->SimCard());
    for (auto& input : m_input) {
        input.clear();
    }
    m_busyUntil[0] = m_busyUntil[1] = Clock::now();
    m_bPlugged = true;
    // A run ended by an unplug earlier in the same batch of requests goes on.
    m_bEnded = false;
    {
        std::lock_guard lock(m_mutex);
        m_portPaths[0] = m_ports[0].SlavePath();
        m_portPaths[1] = m_ports[1].SlavePath();
    }
    CallHandler(m_onReplug);
}

// Handlers run on the loop thread under m_handlerMutex, so setting a handler waits for one that is
// running; an empty handler is skipped.
void CEls62Simulator::CallHandler(const std::function<void()>& handler) {
    std::lock_guard lock(m_handlerMutex);
    if (handler) {
        handler();
    }
}

}  // namespace sim
