// The History file: any file content is loaded, one record is appended, and the file is loaded
// again. No good line may be lost: the reload holds the first load's records and then exactly
// the appended one.
//
// Input: the first 20 bytes make the appended record (its times field by field, then the two
// byte counts), the rest is the file as it was.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "stores/TrafficHistory.h"

namespace {

bool SameRecord(const TrafficRecord& a, const TrafficRecord& b) {
    return a.ftStart.dwHighDateTime == b.ftStart.dwHighDateTime &&
           a.ftStart.dwLowDateTime == b.ftStart.dwLowDateTime &&
           a.ftEnd.dwHighDateTime == b.ftEnd.dwHighDateTime &&
           a.ftEnd.dwLowDateTime == b.ftEnd.dwLowDateTime && a.dwReceived == b.dwReceived &&
           a.dwSent == b.dwSent;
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
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + kRecordBytes),
                  static_cast<std::streamsize>(size - kRecordBytes));
    }
    std::uint32_t received = 0;
    std::uint64_t sent = 0;
    std::memcpy(&received, data + 8, sizeof received);
    std::memcpy(&sent, data + 12, sizeof sent);

    CTrafficHistory first(file);
    first.LoadTrafficHistory();
    first.AppendTrafficRecord(TimeOf(data), TimeOf(data + 4), received, sent);
    CTrafficHistory again(file);
    again.LoadTrafficHistory();

    const auto& before = first.Records();
    const auto& after = again.Records();
    if (after.size() != before.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (!SameRecord(before[i], after[i])) {
            std::abort();
        }
    }
    std::filesystem::remove(file);
    return 0;
}
