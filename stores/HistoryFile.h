#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "stores/FileWrites.h"
#include "stores/TrafficIndex.h"

// The History file: no header, one record per line, each line six numbers separated by ";" and
// ended by CR LF: start high;start low;end high;end low;received;sent. Byte counts below 2^31
// are written as they always were, larger ones as plain larger numbers. Older files wrote counts
// from 2^31 to 2^32 as negative 32-bit numbers, which are read back as the count with the same
// 32 bits; a time half above 2^31 may stand as a negative number too.

// A record's line, without its line break.
std::string TrafficRecordLine(const TrafficRecord& record);
// A record from one word of the file (six numbers separated by ";"); nothing for anything else.
std::optional<TrafficRecord> ParseTrafficRecord(std::string_view word);

// The file's text cut into records as it comes, in blocks cut anywhere. The text is a run of
// words (characters without white space); a word of six numbers is a record, any other word is
// skipped, and so is a word longer than any record can be.
class CHistoryParser {
  public:
    void Feed(std::string_view block);
    // The records in the file's order; the parser is empty again.
    std::vector<TrafficRecord> Finish();
    // Room for this many records.
    void Reserve(std::size_t records) { m_records.reserve(records); }

  private:
    void EndWord(std::string_view word);

    std::string m_word;  // a word that the last block cut
    bool m_tooLong = false;
    std::vector<TrafficRecord> m_records;
};

struct HistoryReading {
    CTrafficIndex index;
    std::optional<FileStamp> stamp;  // of the file as read; nothing when there was none
};

// The records of the file's last bytes, at most that many, in the file's order; a line that the
// tail's beginning cuts is left out. Never waits on something else so named (a FIFO).
std::vector<TrafficRecord> ReadHistoryTail(const std::filesystem::path& file, std::uint64_t bytes);

// Reads the whole file in large blocks and indexes it, its orders included (on any thread). A
// missing file reads as empty; a stop request ends the reading early, with nothing.
std::optional<HistoryReading> ReadHistoryFile(const std::filesystem::path& file,
                                              std::stop_token stop = {});
