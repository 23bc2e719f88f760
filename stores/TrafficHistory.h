#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "stores/FileTime.h"
#include "stores/FileWrites.h"
#include "stores/HistoryFile.h"
#include "stores/TrafficIndex.h"

// The traffic history: the records of the History file (when it has been read) and those this
// program added, in order of their start, with their day sums. Adding a record never reads the
// file: the record is appended to it and to what is in memory. Reading the whole file is for the
// History window, which does it on a thread of its own (ReadHistoryFile) and hands the reading
// over (Install). Only the window's thread uses it.
class CTrafficHistory {
  public:
    explicit CTrafficHistory(std::filesystem::path file);

    // Reads the file now, on the caller's thread: Install(ReadHistoryFile(File())).
    void LoadTrafficHistory();
    // What a reading of the file found replaces what was read before; the records that this
    // program added after the reading's end (or could not write) stay.
    void Install(HistoryReading reading);
    bool Loaded() const { return m_loaded; }
    // Whether the file differs from the reading plus this program's own records since (another
    // program wrote or replaced it): only then is a new reading needed. True before any reading.
    bool FileChanged() const;

    // Adds the record to the list and, in one write, to the end of the file. Nothing already in
    // the file is lost: a last line without a line break is ended first. A record that the file
    // cannot take (no folder, a full disk) leaves the file as it was and stays in the list only;
    // the user is told once (UserNotice::HistoryNotWritten). True when the file took it. A
    // connection's record comes through its journal (CRunningConnection).
    bool AppendRecord(const TrafficRecord& record);

    // The records read and added, by start, with their day sums.
    const CTrafficIndex& Index() const { return m_index; }
    const std::vector<TrafficRecord>& Records() const { return m_index.Records(); }
    const std::filesystem::path& File() const { return m_file; }

    // The connection that is up, as its record would read if it ended now (its end: the time of
    // its latest totals); nothing while none is up. For the History window, which shows it beside
    // the records; it goes to the file only as a record, when it ends.
    void SetRunning(const std::optional<TrafficRecord>& running);
    const std::optional<TrafficRecord>& Running() const { return m_running; }

    // What changed: the records, or only the running connection.
    enum class Change { Records, Running };
    // Called after every change; the number is for StopListening.
    int Listen(std::function<void(Change)> listener);
    void StopListening(int id);

  private:
    void Changed(Change change);
    // Whether the append went onto the file as expected (no other program wrote in between).
    bool Continues(const Appended& appended) const;

    // A record added by this program: where the file took it, if it did.
    struct Added {
        TrafficRecord record;
        std::optional<Appended> appended;
    };

    std::filesystem::path m_file;
    CTrafficIndex m_index;
    bool m_loaded = false;
    // The file as the last reading left it, followed by this program's appends since.
    std::optional<FileStamp> m_expected;
    // This run's records that no reading has covered yet.
    std::vector<Added> m_added;
    std::optional<TrafficRecord> m_running;
    std::map<int, std::function<void(Change)>> m_listeners;
    int m_nextListener = 0;
};

// "History" in the user's data folder; empty when there is no such folder (nothing is written
// then, and the user is told so at the first record).
std::filesystem::path HistoryFile();
// The process's history (HistoryFile), made at the first call; the file is not read by it.
CTrafficHistory& GetTrafficHistory();
// The same, for a holder that may outlive FreeTrafficHistory (the History window).
std::shared_ptr<CTrafficHistory> SharedTrafficHistory();
// Lets go of the process's history; a later call makes a new one.
void FreeTrafficHistory();
