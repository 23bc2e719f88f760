#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "stores/TrafficIndex.h"

// The History record of the connection that is up, as it would read if the connection ended
// now, kept beside the History in a file of its own that is replaced whole: at the connection's
// start, whenever its record is given and a period has passed, and at its end. A program that is
// killed, crashes or loses power thus loses at most the last period of a connection, never the
// connection: the next start turns the journal into the record (RecoverConnectionJournals).
// The file is one History line with its line end: start, the last time written as the end,
// received, sent; its name holds the start as well.
//
// The disk's part (each text is flushed to the disk) is done on a thread of the journal's own,
// in the order asked: a disk that stalls holds up no caller, and no text of a connection comes
// after its removal. CRunningConnection is the one user.
class CConnectionJournal {
  public:
    explicit CConnectionJournal(
        std::chrono::steady_clock::duration period = std::chrono::minutes(1));
    // Ends once the disk has done what was asked. The journal of a connection that has not been
    // recorded stays for the next start.
    ~CConnectionJournal();
    CConnectionJournal(const CConnectionJournal&) = delete;
    CConnectionJournal& operator=(const CConnectionJournal&) = delete;

    // A connection came up: a journal of its own, with its record as it stands.
    void Begin(const TrafficRecord& record);
    // The record as it stands: the journal takes it when a period has passed since its last text.
    void Update(const TrafficRecord& record);
    // It ended: its record goes to the History, on the caller's thread, and then its journal
    // goes. A record that the History cannot take stays in the journal for the next start.
    void Record(const TrafficRecord& record);

  private:
    struct Step {
        enum class Kind { Begin, Replace, Remove, Keep } kind;
        std::string text;       // Begin, Replace, Keep: the journal's new text
        std::uint64_t start{};  // Begin: the connection's start, for the journal's name
    };

    // The record with the time now as its end, as the journal holds it.
    static std::string TextNow(TrafficRecord record);
    void Queue(Step step);
    void Run();

    std::chrono::steady_clock::duration m_period;
    std::chrono::steady_clock::time_point m_written;  // when the last text was asked for
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Step> m_steps;
    bool m_bEnding = false;
    std::jthread m_thread;  // last: started once the fields above exist
};

// At a start: the journal of every connection that a program ended without its record (killed,
// crashed, the power cut) becomes that record, unless the History already holds a record of its
// start (the program ended between the record and the journal's removal). Journals of running
// programs are left alone, and so is anything else so named that is no journal of ours.
// Returns how many records were written.
int RecoverConnectionJournals();
