/*
 * Simulates RAS on the module simulator: Dial creates the single Link and a thread running
 * RunLink, which reports RAS's progress states, dials with ATD*99# and then waits for NO CARRIER
 * or a hang-up. HangUp and the destructor stop that thread and interrupt its read so it can join.
 * The mutex guards the entry, the current link and the parked links.
 */
#include "dialup/sim/SimulatedRas.h"

#include "dialup/RasErrors.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// How long the module may take to answer the dial string.
constexpr auto kDialAnswerLimit = 10s;

}  // namespace

CSimulatedRas::CSimulatedRas(sim::Scenario scenario,
                             std::function<std::string(const std::string&)> dataPortOf)
    : m_scenario(std::move(scenario)), m_dataPortOf(std::move(dataPortOf)) {}

// Links are moved out under the lock and joined after it is released, since a notifier on a link
// thread may call HangUp, which takes the mutex.
CSimulatedRas::~CSimulatedRas() {
    std::unique_ptr<Link> link;
    std::vector<std::unique_ptr<Link>> ended;
    {
        std::lock_guard lock(m_mutex);
        link = std::move(m_link);
        ended.swap(m_ended);
    }
    if (link) {
        // Stopping alone does not wake a thread blocked in a read without deadline; the interrupt
        // does.
        link->thread.request_stop();
        link->port->InterruptRead();
    }
    // The jthreads join as the links go.
}

unsigned CSimulatedRas::SetEntryProperties(const std::string& entryName, const RasEntry& entry) {
    std::lock_guard lock(m_mutex);
    m_entryName = entryName;
    m_entry = entry;
    return 0;
}

std::optional<RasEntry> CSimulatedRas::Entry(const std::string& entryName) const {
    std::lock_guard lock(m_mutex);
    return entryName == m_entryName ? m_entry : std::nullopt;
}

unsigned CSimulatedRas::Dial(const RasDialParams& params, RasDialNotifier notifier,
                             std::atomic<HRASCONN>* handle) {
    std::lock_guard lock(m_mutex);
    m_ended.clear();  // hung up from their own notifier, which has long returned
    if (!m_entry || params.entryName != m_entryName) {
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    }
    if (m_scenario.dial.kind == sim::DialBehaviour::Kind::Refuse) {
        return m_scenario.dial.error;
    }
    // A link stays held after a drop until HangUp removes it, so dialing again before that is
    // refused.
    if (m_link) {
        return ERROR_DEVICE_NOT_READY;  // one connection at a time
    }
    m_link = std::make_unique<Link>();
    // Handles start at 1 and only grow, so a stale handle never matches a later link; it is stored
    // before the thread starts, ahead of any notice.
    m_link->handle = m_nextHandle++;
    *handle = m_link->handle;
    Link* link = m_link.get();
    // The raw Link pointer stays valid for the thread: thread is Link's last member, so it is
    // joined before the port it uses is destroyed.
    link->thread = std::jthread([this, link, port = m_dataPortOf(m_entry->deviceName), notifier](
                                    std::stop_token stop) { RunLink(stop, link, port, notifier); });
    return 0;
}

void CSimulatedRas::RunLink(std::stop_token stop, Link* link, std::string dataPort,
                            RasDialNotifier notify) {
    const sim::DialBehaviour& dial = m_scenario.dial;
    // Reports a step; false when the scenario fails the dial at it.
    const auto step = [&](unsigned state) {
        if (stop.stop_requested()) {
            return false;
        }
        link->state = state;
        // The link is marked disconnected before the failure notice, so a status query from the
        // notifier already sees it.
        if (dial.kind == sim::DialBehaviour::Kind::FailAt && dial.state == state) {
            link->state = RASCS_Disconnected;
            notify(0, state, dial.error);
            return false;
        }
        notify(0, state, 0);
        return true;
    };
    const auto fail = [&](unsigned state, unsigned error) {
        link->state = RASCS_Disconnected;
        if (!stop.stop_requested()) {
            notify(0, state, error);
        }
    };

    if (!step(RASCS_OpenPort))
        return;
    if (dataPort.empty() || link->port->Open(dataPort) != ISerialPort::OpenResult::Opened) {
        fail(RASCS_OpenPort, ERROR_DEVICE_NOT_READY);
        return;
    }
    if (!step(RASCS_PortOpened) || !step(RASCS_ConnectDevice))
        return;
    link->port->Write("ATD*99#\r\n");
    const std::string answer =
        WaitFor(*link->port, stop, {"CONNECT", "NO CARRIER", "ERROR", "BUSY"}, kDialAnswerLimit);
    // Silence until the limit or a failed port gives an empty answer and ERROR_NO_ANSWER; NO
    // CARRIER, ERROR or BUSY give ERROR_FROM_DEVICE.
    if (answer != "CONNECT") {
        fail(RASCS_ConnectDevice, answer.empty() ? ERROR_NO_ANSWER : ERROR_FROM_DEVICE);
        return;
    }
    for (const unsigned state : {RASCS_DeviceConnected, RASCS_AllDevicesConnected,
                                 RASCS_Authenticate, RASCS_Authenticated}) {
        if (!step(state))
            return;
    }
    // Set before the Connected step, so statistics, which require that state, never read an unset
    // start time.
    link->connectedAt = Clock::now();
    if (!step(RASCS_Connected))
        return;
    // Up until the network or the unplugged device ends it, or the hang-up.
    WaitFor(*link->port, stop, {"NO CARRIER"}, std::chrono::milliseconds::max());
    // A drop ends here without a notice; status queries then report Disconnected and statistics
    // are refused.
    link->state = RASCS_Disconnected;
    if (stop.stop_requested()) {
        // Hung up: back to command mode and end the call, as dropping DTR does on the module.
        link->port->Write("+++");
        std::this_thread::sleep_for(20ms);
        link->port->Write("ATH\r\n");
    }
}

std::string CSimulatedRas::WaitFor(ISerialPort& port, std::stop_token stop,
                                   const std::vector<std::string>& words,
                                   std::chrono::milliseconds limit) {
    // max() means no deadline; adding it to now() would overflow.
    const bool forever = limit == std::chrono::milliseconds::max();
    const auto deadline = forever ? Clock::time_point::max() : Clock::now() + limit;
    std::string text;
    char buffer[256];
    while (!stop.stop_requested()) {
        int waitMs = -1;  // a hang-up interrupts the read
        if (!forever) {
            // Rounded up, so a remainder below 1 ms still waits once rather than ending early.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                break;
            }
            waitMs = static_cast<int>(left.count());
        }
        const int count = port.ReadBurst(buffer, sizeof buffer, waitMs);
        if (count == ISerialPort::kFailed) {
            return {};  // the device is gone
        }
        // Text accumulates over reads, so a word split between bursts is still found; words are
        // tried in list order.
        text.append(buffer, static_cast<std::size_t>(std::max(count, 0)));
        for (const std::string& word : words) {
            if (text.find(word) != std::string::npos) {
                return word;
            }
        }
    }
    return {};
}

unsigned CSimulatedRas::HangUp(HRASCONN handle) {
    std::unique_ptr<Link> link;
    {
        std::lock_guard lock(m_mutex);
        if (m_scenario.hangUpFails || !m_link || handle == kNoRasConn || m_link->handle != handle) {
            return ERROR_INVALID_HANDLE;
        }
        link = std::move(m_link);
    }
    // The link is already out of m_link, so its stop and interrupt need no lock.
    link->thread.request_stop();
    link->port->InterruptRead();
    // A thread cannot join itself, so such a link is parked in m_ended for the next Dial to free;
    // otherwise it is joined when the local pointer goes at return.
    if (link->thread.get_id() == std::this_thread::get_id()) {
        // Hung up from its own notifier: the thread ends once the notifier returns.
        std::lock_guard lock(m_mutex);
        m_ended.push_back(std::move(link));
    }
    return 0;
}

unsigned CSimulatedRas::GetConnectStatus(HRASCONN handle, unsigned* state) {
    std::lock_guard lock(m_mutex);
    if (!m_link || handle == kNoRasConn || m_link->handle != handle) {
        *state = 0;
        return ERROR_INVALID_HANDLE;
    }
    *state = m_link->state;
    return 0;
}

unsigned CSimulatedRas::GetConnectionStatistics(HRASCONN handle, RasStatistics* statistics) {
    std::lock_guard lock(m_mutex);
    if (!m_link || handle == kNoRasConn || m_link->handle != handle ||
        m_link->state != RASCS_Connected) {
        return ERROR_INVALID_HANDLE;
    }
    const double seconds =
        std::chrono::duration<double>(Clock::now() - m_link->connectedAt).count();
    // For example, start 1000, rate 500 bytes/s and 2.5 s connected give 1000 + 1250 = 2250.
    const auto bytes = [&](std::uint64_t start, unsigned rate) {
        return start + static_cast<std::uint64_t>(rate * seconds);
    };
    statistics->bytesRcved = bytes(m_scenario.rxBytesAtStart, m_scenario.rxBytesPerSecond);
    statistics->bytesXmited = bytes(m_scenario.txBytesAtStart, m_scenario.txBytesPerSecond);
    statistics->connectDurationMs = static_cast<std::uint64_t>(seconds * 1000);
    return 0;
}

std::optional<std::string> CSimulatedRas::GetErrorString(unsigned code) {
    return RasErrorText(code);
}
