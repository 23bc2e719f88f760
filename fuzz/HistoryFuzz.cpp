// The History file: any file content is read, one record is appended, and the file is read
// again. No good line may be lost: the second reading holds the first one's records and exactly
// the appended one, in order of start. The parser gives the same records whatever blocks the
// file comes in, and the day sums add up to the records.
//
// Input: the first 20 bytes make the appended record (its times field by field, then the two
// byte counts) and the block size, the rest is the file as it was.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "stores/HistoryFile.h"
#include "stores/TrafficHistory.h"

namespace {

bool SameRecords(const std::vector<TrafficRecord>& a, const std::vector<TrafficRecord>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (TrafficRecordLine(a[i]) != TrafficRecordLine(b[i])) {
            return false;
        }
    }
    return true;
}

// The day sums hold every record once, on the day it started.
bool DaysAddUp(const CTrafficIndex& index) {
    DayTraffic records;
    for (const TrafficRecord& record : index.Records()) {
        ++records.connections;
        records.received += record.dwReceived;
        records.sent += record.dwSent;
    }
    const DayTraffic days = index.Totals(0, UINT32_MAX);
    return days.connections == records.connections && days.received == records.received &&
           days.sent == records.sent &&
           index.RecordsOfDays(0, UINT32_MAX).second == records.connections;
}

SYSTEMTIME TimeOf(const std::uint8_t* bytes) {
    SYSTEMTIME time;
    time.wYear = static_cast<std::uint16_t>(1990 + bytes[0] % 64);
    time.wMonth = static_cast<std::uint16_t>(bytes[1] % 14);  // 0 and 13 are invalid
    time.wDay = static_cast<std::uint16_t>(bytes[2] % 33);
    time.wHour = static_cast<std::uint16_t>(bytes[3] % 25);
    time.wMinute = bytes[1] >> 2;
    time.wSecond = bytes[2] >> 2;
    return time;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kRecordBytes = 20;
    if (size < kRecordBytes) {
        return 0;
    }
    static const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                              ("qp715-fuzz-history-" + std::to_string(::getpid()));
    const std::string_view text(reinterpret_cast<const char*>(data + kRecordBytes),
                                size - kRecordBytes);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    std::uint32_t received = 0;
    std::uint64_t sent = 0;
    std::memcpy(&received, data + 8, sizeof received);
    std::memcpy(&sent, data + 12, sizeof sent);

    CTrafficHistory first(file);
    first.LoadTrafficHistory();
    if (!DaysAddUp(first.Index())) {
        std::abort();
    }
    // The same text in blocks of 1 to 97 bytes.
    const std::size_t block = 1 + data[0] % 97;
    CHistoryParser parser;
    for (std::size_t at = 0; at < text.size(); at += block) {
        parser.Feed(text.substr(at, block));
    }
    if (!SameRecords(CTrafficIndex(parser.Finish()).Records(), first.Records())) {
        std::abort();
    }

    first.AppendRecord({FileTimeOf(TimeOf(data)), FileTimeOf(TimeOf(data + 4)), received, sent});
    CTrafficHistory again(file);
    again.LoadTrafficHistory();
    if (!SameRecords(again.Records(), first.Records()) || !DaysAddUp(first.Index())) {
        std::abort();
    }
    std::filesystem::remove(file);
    return 0;
}
