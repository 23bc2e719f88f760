/*
 * Follows one connection from Open to End. It turns the byte totals that the statistics report
 * into counts since Open, and it feeds the journal: Begin on Open, Update on each new total and
 * Record at the end. Open ends any connection that is still up before it starts the next.
 */
#include "stores/RunningConnection.h"

CRunningConnection::CRunningConnection(std::chrono::steady_clock::duration journalPeriod)
    : m_journal(journalPeriod) {}

namespace {

// A total that fell below the one at the start (the service counted afresh) counts as none.
std::uint64_t Since(std::uint64_t total, std::uint64_t before) {
    return total >= before ? total - before : 0;
}

}  // namespace

void CRunningConnection::Open(const SYSTEMTIME& start, std::uint64_t receivedBefore,
                              std::uint64_t sentBefore) {
    // The old connection gets the new start as its end, and it reaches the journal before its
    // fields are overwritten.
    End(start);
    m_bOpen = true;
    m_stConnectStart = start;
    m_dwBytesReceived = 0;
    m_dwBytesSent = 0;
    m_receivedBefore = receivedBefore;
    m_sentBefore = sentBefore;
    m_journal.Begin(Record(start));
}

void CRunningConnection::SetReceived(std::uint64_t bytes) {
    if (m_bOpen) {
        // For example, after Open with receivedBefore 1000, a total of 1500 gives 500 and a total
        // of 800 gives 0.
        m_dwBytesReceived = Since(bytes, m_receivedBefore);
        m_journal.Update(Record(m_stConnectStart));
    }
}

void CRunningConnection::SetSent(std::uint64_t bytes) {
    if (m_bOpen) {
        m_dwBytesSent = Since(bytes, m_sentBefore);
        m_journal.Update(Record(m_stConnectStart));
    }
}

void CRunningConnection::End(const SYSTEMTIME& end) {
    if (m_bOpen) {
        // Cleared first, so a second End, or the End inside Open, records nothing more.
        m_bOpen = false;
        m_journal.Record(Record(end));
    }
}

std::optional<TrafficRecord> CRunningConnection::SoFar(const SYSTEMTIME& now) const {
    if (!m_bOpen) {
        return std::nullopt;
    }
    return Record(now);
}

TrafficRecord CRunningConnection::Record(const SYSTEMTIME& end) const {
    // An invalid time is kept as zero.
    return {FileTimeOf(m_stConnectStart), FileTimeOf(end), m_dwBytesReceived, m_dwBytesSent};
}
