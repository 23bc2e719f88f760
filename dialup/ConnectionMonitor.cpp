// The modem worker: once per period, while there is something to watch, it checks the dial-up
// connection, reports its statistics while it is up, and gives the modem dialogue its poll
// step. With nothing to watch (no dial, no connection, no command under way, no polling) it
// sleeps until something wakes it: an idle program does not wake up at all.

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "dialup/DialUp.h"
#include "modem/DialUpState.h"
#include "modem/Modem.h"
#include "modem/ModemEvents.h"

namespace {

// Speeds are bytes per nominal period in whole seconds, so the period is at least one second.
constexpr int kShortestPeriodMs = 1000;

}  // namespace

void CModem::ModemThreadProc(std::stop_token stop) {
    const int periodMs = std::max(m_nPollPeriod, kShortestPeriodMs);
    const std::uint64_t periodSeconds = static_cast<std::uint64_t>(periodMs / 1000);
    RasStatistics last;
    // The connection the readings belong to: a new one starts its reckoning from zero, as the
    // first connection of the thread does, so its first speed is not taken against the totals
    // of the one before.
    HRASCONN measured = kNoRasConn;
    IModemEventTarget* window = m_pOwnerWnd;
    while (!stop.stop_requested()) {
        {
            // From here on, whatever comes up wakes the wait at the end of this tick.
            std::lock_guard lock(m_workerMutex);
            m_bWorkerWoken = false;
        }
        if (GetRasConnectState() == RASCS_Connected) {
            const HRASCONN connection = g_hRasConn;
            if (connection != measured) {
                measured = connection;
                last = {};
            }
            const RasStatistics previous = last;
            RasStatistics statistics;
            if (RasApi().GetConnectionStatistics(connection, &statistics) == 0) {
                last = statistics;  // a failed reading reports the last one again
            }
            // Counters never run backwards within a connection; a backend that says otherwise
            // gives a speed of 0, not a wrapped one.
            const auto speed = [&](std::uint64_t now, std::uint64_t before) {
                return static_cast<std::int64_t>(now >= before ? (now - before) / periodSeconds
                                                               : 0);
            };
            window->PostStatistics(
                {.bytesSent = static_cast<std::int64_t>(last.bytesXmited),
                 .bytesReceived = static_cast<std::int64_t>(last.bytesRcved),
                 .durationSeconds = static_cast<std::int64_t>(last.connectDurationMs / 1000),
                 .sendSpeed = speed(last.bytesXmited, previous.bytesXmited),
                 .recvSpeed = speed(last.bytesRcved, previous.bytesRcved)});
        }
        Poll();
        // The dial's notifier marks a connection up before it clears the dial, so reading the
        // dial first sees one or the other.
        const bool busy = g_bRasDialing || g_bRasConnected || NeedsPoll();
        std::unique_lock lock(m_workerMutex);
        if (busy) {
            m_workerWake.wait_for(lock, stop, std::chrono::milliseconds(periodMs),
                                  [] { return false; });
        } else {
            m_workerWake.wait(lock, stop, [this] { return m_bWorkerWoken; });
        }
    }
}

void CModem::StartWorker() {
    m_bWorkerStarted = true;
    m_hWorkerThread = std::jthread([this](std::stop_token stop) { ModemThreadProc(stop); });
}

void CModem::StopWorker() {
    if (m_bWorkerStarted && m_hWorkerThread.joinable()) {
        m_hWorkerThread.request_stop();
        m_hWorkerThread.join();
    }
}
