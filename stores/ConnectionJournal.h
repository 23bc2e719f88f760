#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "stores/FileTime.h"
#include "stores/TrafficHistory.h"

class CReplacedFile;

// The History record of the connection that is up, as it would read if the connection ended
// now, kept beside the History in a file of its own that is replaced whole: at the connection's
// start, whenever its totals are given and a minute has passed, and at its end. A program that is
// killed, crashes or loses power thus loses at most the last minute of a connection, never the
// connection: the next start turns the journal into the record (RecoverConnectionJournals).
// The file is one History line with its line end: start, the last time written as the end,
// received, sent; its name holds the start as well.
class CConnectionJournal {
  public:
    explicit CConnectionJournal(
        std::chrono::steady_clock::duration period = std::chrono::minutes(1));
    // A journal of a connection that has not been recorded stays for the next start.
    ~CConnectionJournal();
    CConnectionJournal(const CConnectionJournal&) = delete;
    CConnectionJournal& operator=(const CConnectionJournal&) = delete;

    // A connection came up.
    void Begin(const SYSTEMTIME& start);
    // Its totals so far.
    void Update(std::uint64_t received, std::uint64_t sent);
    // It ended: its record goes to the History and the journal goes. A record that the History
    // cannot take stays in the journal, with these values, for the next start.
    void Record(const SYSTEMTIME& start, const SYSTEMTIME& end, std::uint64_t received,
                std::uint64_t sent);

  private:
    // The record with the time now as its end; false when the disk did not take it.
    bool Write();

    std::chrono::steady_clock::duration m_period;
    std::unique_ptr<CReplacedFile> m_file;  // while a connection is up
    TrafficRecord m_record;
    std::chrono::steady_clock::time_point m_written;
};

// At a start: the journal of every connection that a program ended without its record (killed,
// crashed, the power cut) becomes that record, unless the History already holds a record of its
// start (the program ended between the record and the journal's removal). Journals of running
// programs are left alone, and so is anything else so named that is no journal of ours.
// Returns how many records were written.
int RecoverConnectionJournals();
