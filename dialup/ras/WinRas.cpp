/*
 * Implements the program's RAS contract on Windows by passing each call to rascalls, except
 * statistics: RAS's 32-bit byte readings are widened to 64-bit totals kept for one connection
 * under a mutex, so repeated readings of that handle carry its wraps forward.
 */
#include "dialup/ras/WinRas.h"

#include "dialup/ras/RasCalls.h"

unsigned CWinRas::SetEntryProperties(const std::string& entryName, const RasEntry& entry) {
    return rascalls::SetEntryProperties(entryName, entry);
}

unsigned CWinRas::Dial(const RasDialParams& params, RasDialNotifier notifier,
                       std::atomic<HRASCONN>* handle) {
    // The handle is stored before RAS can pass the first notice on (see rascalls::Dial).
    return rascalls::Dial(params, notifier, handle);
}

unsigned CWinRas::HangUp(HRASCONN handle) {
    return rascalls::HangUp(handle);
}

unsigned CWinRas::GetConnectStatus(HRASCONN handle, unsigned* state) {
    return rascalls::GetConnectStatus(handle, state);
}

HRASCONN CWinRas::FindConnection(const std::string& entryName) {
    return rascalls::FindConnection(entryName);
}

unsigned CWinRas::GetConnectionStatistics(HRASCONN handle, RasStatistics* statistics) {
    std::uint32_t sent = 0;
    std::uint32_t received = 0;
    std::uint32_t duration = 0;
    // A failed reading returns RAS's code and leaves the totals untouched.
    if (const unsigned result =
            rascalls::GetConnectionStatistics(handle, &sent, &received, &duration)) {
        return result;
    }
    std::lock_guard lock(m_mutex);
    // A new handle restarts the totals, so wraps of an earlier connection never carry over.
    if (handle != m_counted) {
        m_counted = handle;
        m_totals = {};
    }
    // The high half counts the wraps of RAS's low half.
    const auto widen = [](std::uint64_t total, std::uint32_t reading) {
        std::uint64_t high = total & ~std::uint64_t{0xFFFFFFFF};
        // A reading below the last low half means the counter wrapped: total 0xFFFFFF00 with
        // reading 0x10 gives high 1<<32 and total 0x100000010.
        if (reading < static_cast<std::uint32_t>(total)) {
            high += std::uint64_t{1} << 32;
        }
        return high | reading;
    };
    m_totals.bytesXmited = widen(m_totals.bytesXmited, sent);
    m_totals.bytesRcved = widen(m_totals.bytesRcved, received);
    m_totals.connectDurationMs = duration;
    *statistics = m_totals;
    return 0;
}

std::optional<std::string> CWinRas::GetErrorString(unsigned code) {
    return rascalls::GetErrorString(code);
}

bool CWinRas::HasDevice(const std::string& deviceName) {
    return rascalls::HasModem(deviceName);
}
