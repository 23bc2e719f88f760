#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stores/FileTime.h"

// One ended connection. The byte counts are 64 bits wide: a long LTE session passes 4 GiB.
struct TrafficRecord {
    FILETIME ftStart;
    FILETIME ftEnd;
    std::uint64_t dwReceived = 0;
    std::uint64_t dwSent = 0;
};

// The traffic history: the records of the file "History" followed by those added in this run.
// Each record is one line of six numbers separated by ";" and ended by CR LF:
// start high;start low;end high;end low;received;sent. Byte counts below 2^31 are written as
// they always were; larger ones as plain larger numbers. Older files wrote counts from 2^31 to
// 2^32 as negative 32-bit numbers, which are read back as the count with the same 32 bits.
// Only the window's thread uses it.
class CTrafficHistory {
  public:
    explicit CTrafficHistory(std::filesystem::path file);

    // Reads the file into the list. A missing file leaves the list empty; lines that do not
    // hold six numbers are skipped.
    void LoadTrafficHistory();
    // Adds the record to the list and, in one write, to the end of the file. Nothing already in
    // the file is lost: a last line without a line break is ended first. A record that the file
    // cannot take (no folder, a full disk) leaves the file as it was and stays in the list only;
    // the user is told once (UserNotice::HistoryNotWritten).
    // True when the file took it.
    bool AppendTrafficRecord(const SYSTEMTIME& start, const SYSTEMTIME& end, std::uint64_t received,
                             std::uint64_t sent);
    bool AppendRecord(const TrafficRecord& record);

    const std::vector<TrafficRecord>& Records() const { return m_records; }
    const std::filesystem::path& File() const { return m_file; }

  private:
    std::filesystem::path m_file;
    std::vector<TrafficRecord> m_records;
};

// A record's line, without its line break.
std::string TrafficRecordLine(const TrafficRecord& record);
// A record from one word of the file (six numbers separated by ";"); nothing for anything else.
std::optional<TrafficRecord> ParseTrafficRecord(std::string_view word);

// "History" in the user's data folder; empty when there is no such folder (nothing is written
// then, and the user is told so at the first record).
std::filesystem::path HistoryFile();
// The process's history (HistoryFile), loaded at the first call.
CTrafficHistory& GetTrafficHistory();
// Frees the list; a later GetTrafficHistory loads it again.
void FreeTrafficHistory();
