#pragma once

#include <cstdint>

// Local wall-clock time, field by field.
struct SYSTEMTIME {
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;
    std::uint16_t wDayOfWeek = 0;
    std::uint16_t wDay = 0;
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;
};

// 100-nanosecond units since 1 January 1601, in two 32-bit halves.
struct FILETIME {
    std::uint32_t dwLowDateTime = 0;
    std::uint32_t dwHighDateTime = 0;
};

// The local time now.
SYSTEMTIME GetLocalTime();

// Counts the given time (taken as it is, without any time-zone conversion) from 1601.
// False, with the result left zero, for a time that is not a valid date from 1601 to 30827.
bool SystemTimeToFileTime(const SYSTEMTIME& time, FILETIME* fileTime);
// The same as a value: zero for a time that is not valid.
inline FILETIME FileTimeOf(const SYSTEMTIME& time) {
    FILETIME fileTime;
    SystemTimeToFileTime(time, &fileTime);
    return fileTime;
}

// The time as one count of 100-nanosecond units.
inline std::uint64_t FileTimeTicks(const FILETIME& time) {
    return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}
