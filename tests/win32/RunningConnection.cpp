/*
 * Turns 64-bit tick counts into FILETIME and sets or clears the traffic history's running record,
 * so the Windows-view tests never include the history's header.
 */
#include "tests/win32/RunningConnection.h"

#include "stores/TrafficHistory.h"

namespace {

FILETIME TimeOf(std::uint64_t ticks) {
    // Low 32 bits go to the first field and high to the second, in FILETIME's order: ticks
    // 0x100000002 become {2, 1}.
    return {static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)};
}

}  // namespace

void SetRunningConnection(std::uint64_t start, std::uint64_t end, std::uint64_t received,
                          std::uint64_t sent) {
    GetTrafficHistory().SetRunning(TrafficRecord{TimeOf(start), TimeOf(end), received, sent});
}

void EndRunningConnection() {
    GetTrafficHistory().SetRunning(std::nullopt);
}

void ForgetTrafficHistory() {
    FreeTrafficHistory();
}
