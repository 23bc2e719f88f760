// The modem worker: once per period it checks the dial-up connection, reports its statistics
// while it is up, and gives the modem dialogue its poll step.

#include <chrono>
#include <cstdint>

#include "dialup/DialUp.h"
#include "dialup/DialUpState.h"
#include "modem/Modem.h"
#include "modem/ModemEvents.h"
#include "modem/StopWait.h"

namespace {

void ModemThreadProc(std::stop_token stop, CModem* modem) {
    const int periodMs = modem->m_nPollPeriod;
    // Speeds are bytes per nominal period; the period stays at or above 1000 ms.
    const std::uint32_t periodSeconds = static_cast<std::uint32_t>(periodMs / 1000);
    std::uint32_t sent = 0;
    std::uint32_t received = 0;
    std::uint32_t durationMs = 0;
    std::uint32_t previousSent = 0;
    std::uint32_t previousReceived = 0;
    IModemEventTarget* window = modem->m_pOwnerWnd;
    do {
        if (GetRasConnectState() == RASCS_Connected) {
            RasStatistics statistics;
            if (RasApi().GetConnectionStatistics(g_hRasConn, &statistics) == 0) {
                sent = statistics.bytesXmited;
                received = statistics.bytesRcved;
                durationMs = statistics.connectDurationMs;
            }
            // Differences modulo 2^32: the first tick of a second connection may wrap.
            const auto post = [&](int code, std::uint32_t value) {
                window->PostModemEvent(code, static_cast<std::int32_t>(value));
            };
            post(MODEM_EVENT_SEND_BYTES, sent);
            post(MODEM_EVENT_RECV_BYTES, received);
            post(MODEM_EVENT_DURATION, durationMs / 1000);
            post(MODEM_EVENT_SEND_SPEED, (sent - previousSent) / periodSeconds);
            post(MODEM_EVENT_RECV_SPEED, (received - previousReceived) / periodSeconds);
            previousSent = sent;
            previousReceived = received;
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
