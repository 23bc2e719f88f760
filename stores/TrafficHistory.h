#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "stores/FileTime.h"

// One ended connection.
struct TrafficRecord {
    FILETIME ftStart;
    FILETIME ftEnd;
    std::uint32_t dwReceived = 0;
    std::uint32_t dwSent = 0;
};

// The traffic history: the records of the file "History" followed by those added in this run.
// Each record is one line of six numbers separated by ";" and ended by CR LF:
// start high;start low;end high;end low;received;sent (the last two as signed numbers).
// Only the window's thread uses it.
class CTrafficHistory {
  public:
    explicit CTrafficHistory(std::filesystem::path file);

    // Reads the file into the list. A missing file leaves the list empty; lines that do not
    // hold six numbers are skipped.
    void LoadTrafficHistory();
    // Adds the record to the list and to the end of the file. Nothing already in the file is
    // lost: a last line without a line break is ended first.
    void AppendTrafficRecord(const SYSTEMTIME& start, const SYSTEMTIME& end, std::uint32_t received,
                             std::uint32_t sent);

    const std::vector<TrafficRecord>& Records() const { return m_records; }
    const std::filesystem::path& File() const { return m_file; }

  private:
    std::filesystem::path m_file;
    std::vector<TrafficRecord> m_records;
};

// The process's history in the user's data folder, loaded at the first call.
CTrafficHistory& GetTrafficHistory();
// Frees the list; a later GetTrafficHistory loads it again.
void FreeTrafficHistory();
