// The modem worker: once per period it checks the dial-up connection, reports its statistics
// while it is up, and gives the modem dialogue its poll step.

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "base/StopWait.h"
#include "dialup/DialUp.h"
#include "modem/DialUpState.h"
#include "modem/Modem.h"
#include "modem/ModemEvents.h"

namespace {

// Speeds are bytes per nominal period in whole seconds, so the period is at least one second.
constexpr int kShortestPeriodMs = 1000;

void ModemThreadProc(std::stop_token stop, CModem* modem) {
    const int periodMs = std::max(modem->m_nPollPeriod, kShortestPeriodMs);
    const std::uint64_t periodSeconds = static_cast<std::uint64_t>(periodMs / 1000);
    RasStatistics last;
    // The connection the readings belong to: a new one starts its reckoning from zero, as the
    // first connection of the thread does, so its first speed is not taken against the totals
    // of the one before.
    HRASCONN measured = kNoRasConn;
    IModemEventTarget* window = modem->m_pOwnerWnd;
    do {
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
            const auto post = [&](int code, std::uint64_t value) {
                window->PostModemEvent(code, static_cast<std::int64_t>(value));
            };
            // Counters never run backwards within a connection; a backend that says otherwise
            // gives a speed of 0, not a wrapped one.
            const auto speed = [&](std::uint64_t now, std::uint64_t before) {
                return now >= before ? (now - before) / periodSeconds : 0;
            };
            post(MODEM_EVENT_SEND_BYTES, last.bytesXmited);
            post(MODEM_EVENT_RECV_BYTES, last.bytesRcved);
            post(MODEM_EVENT_DURATION, last.connectDurationMs / 1000);
            post(MODEM_EVENT_SEND_SPEED, speed(last.bytesXmited, previous.bytesXmited));
            post(MODEM_EVENT_RECV_SPEED, speed(last.bytesRcved, previous.bytesRcved));
        }
        modem->Poll();
    } while (!WaitForStop(stop, std::chrono::milliseconds(periodMs)));
}

}  // namespace

void CModem::StartWorker() {
    m_bWorkerStarted = true;
    m_hWorkerThread = std::jthread([this](std::stop_token stop) { ModemThreadProc(stop, this); });
}

void CModem::StopWorker() {
    if (m_bWorkerStarted && m_hWorkerThread.joinable()) {
        m_hWorkerThread.request_stop();
        m_hWorkerThread.join();
    }
}
