#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "stores/ConnectionJournal.h"
#include "stores/FileTime.h"

// The dial-up connection that is up, as each front end (the window, the console) keeps it: from
// the moment it came up until its History record is written, once, whichever way it ends. Its
// record is journalled meanwhile (CConnectionJournal), so that a program that is killed loses no
// connection. Used on one thread.
class CRunningConnection {
  public:
    explicit CRunningConnection(
        std::chrono::steady_clock::duration journalPeriod = std::chrono::minutes(1));

    // A connection came up at start: its record counts from the totals its statistics report
    // then (zero but for a connection that an earlier run left up, whose traffic up to now is
    // that run's record). One still up ends first, then.
    void Open(const SYSTEMTIME& start, std::uint64_t receivedBefore = 0,
              std::uint64_t sentBefore = 0);
    bool IsOpen() const { return m_bOpen; }
    const SYSTEMTIME& Start() const { return m_stConnectStart; }
    // The totals that the connection's statistics report; nothing while none is up.
    void SetReceived(std::uint64_t bytes);
    void SetSent(std::uint64_t bytes);
    // Its record as if it ended now; nothing while none is up.
    std::optional<TrafficRecord> SoFar(const SYSTEMTIME& now) const;
    // The connection ended then: its record goes to the History. Nothing when none is up.
    void End(const SYSTEMTIME& end);

  private:
    TrafficRecord Record(const SYSTEMTIME& end) const;

    bool m_bOpen = false;
    SYSTEMTIME m_stConnectStart;
    std::uint64_t m_dwBytesReceived = 0;
    std::uint64_t m_dwBytesSent = 0;
    std::uint64_t m_receivedBefore = 0;
    std::uint64_t m_sentBefore = 0;
    CConnectionJournal m_journal;
};
