#pragma once

#include <cstdint>
#include <filesystem>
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
    // Adds the record to the list and to the end of the file. Nothing already in the file is
    // lost: a last line without a line break is ended first.
    void AppendTrafficRecord(const SYSTEMTIME& start, const SYSTEMTIME& end, std::uint64_t received,
                             std::uint64_t sent);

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
