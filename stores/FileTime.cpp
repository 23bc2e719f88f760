/*
 * Gives the local wall-clock time field by field and counts such fields in 100-nanosecond ticks
 * from 1601, using std::chrono's civil calendar. GetLocalTime fills the fields, and
 * SystemTimeToFileTime checks and counts them with no time-zone shift.
 */
#include "stores/FileTime.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

// Days from 1 January 1601 to the given civil date (proleptic Gregorian calendar).
std::int64_t DaysSince1601(int year, unsigned month, unsigned day) {
    // Both dates count days from 1970, so their difference counts from 1601; for example, 2
    // January 1601 gives 1.
    const std::chrono::sys_days date{std::chrono::year{year} / std::chrono::month{month} /
                                     std::chrono::day{day}};
    const std::chrono::sys_days epoch{std::chrono::year{1601} / 1 / 1};
    return (date - epoch).count();
}

}  // namespace

SYSTEMTIME GetLocalTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Copied at once, because std::localtime returns shared static storage that the next call
    // overwrites.
    const std::tm local = *std::localtime(&seconds);  // only the window's thread asks
    SYSTEMTIME time;
    time.wYear = static_cast<std::uint16_t>(local.tm_year + 1900);
    time.wMonth = static_cast<std::uint16_t>(local.tm_mon + 1);
    time.wDayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
    time.wDay = static_cast<std::uint16_t>(local.tm_mday);
    time.wHour = static_cast<std::uint16_t>(local.tm_hour);
    time.wMinute = static_cast<std::uint16_t>(local.tm_min);
    // A leap second's 60 becomes 59, so that SystemTimeToFileTime accepts the result.
    time.wSecond = static_cast<std::uint16_t>(std::min(local.tm_sec, 59));
    // The fraction of the second comes from the same now as the whole seconds.
    time.wMilliseconds = static_cast<std::uint16_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    return time;
}

bool SystemTimeToFileTime(const SYSTEMTIME& time, FILETIME* fileTime) {
    *fileTime = {};
    const std::chrono::year_month_day date{std::chrono::year{time.wYear},
                                           std::chrono::month{time.wMonth},
                                           std::chrono::day{time.wDay}};
    // date.ok() rejects a day the month lacks, such as 31 April.
    if (time.wYear < 1601 || time.wYear > 30827 || !date.ok() || time.wHour > 23 ||
        time.wMinute > 59 || time.wSecond > 59 || time.wMilliseconds > 999) {
        return false;
    }
    const std::int64_t seconds = DaysSince1601(time.wYear, time.wMonth, time.wDay) * 86400 +
                                 time.wHour * 3600 + time.wMinute * 60 + time.wSecond;
    // For 1601-01-01 00:00:01.500, this is 1 second × 10,000,000 plus 500 milliseconds × 10,000,
    // which gives 15,000,000 ticks.
    const auto ticks = static_cast<std::uint64_t>(seconds * 10'000'000 +
                                                  std::int64_t{time.wMilliseconds} * 10'000);
    fileTime->dwLowDateTime = static_cast<std::uint32_t>(ticks);
    fileTime->dwHighDateTime = static_cast<std::uint32_t>(ticks >> 32);
    return true;
}
