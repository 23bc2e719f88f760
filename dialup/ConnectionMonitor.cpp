#include <chrono>

#include "modem/Modem.h"
#include "modem/StopWait.h"

namespace {

// One tick per period: the modem's poll step, until the stop request.
void ModemThreadProc(std::stop_token stop, CModem* modem) {
    const auto period = std::chrono::milliseconds(modem->m_nPollPeriod);
    do {
        modem->Poll();
    } while (!WaitForStop(stop, period));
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
