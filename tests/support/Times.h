#pragma once

#include <cstdint>
#include <string>

#include "stores/FileTime.h"
#include "stores/HistoryFile.h"

// A local wall-clock time, as the window's clock gives it.
inline SYSTEMTIME LocalTime(int year, int month, int day, int hour, int minute = 0,
                            int second = 0) {
    SYSTEMTIME time;
    time.wYear = static_cast<std::uint16_t>(year);
    time.wMonth = static_cast<std::uint16_t>(month);
    time.wDay = static_cast<std::uint16_t>(day);
    time.wHour = static_cast<std::uint16_t>(hour);
    time.wMinute = static_cast<std::uint16_t>(minute);
    time.wSecond = static_cast<std::uint16_t>(second);
    return time;
}

// The time as the History counts it.
inline std::uint64_t TicksOf(const SYSTEMTIME& time) {
    return FileTimeTicks(FileTimeOf(time));
}

// The record of a connection between two local times.
inline TrafficRecord ConnectionRecord(const SYSTEMTIME& start, const SYSTEMTIME& end,
                                      std::uint64_t received, std::uint64_t sent) {
    return {FileTimeOf(start), FileTimeOf(end), received, sent};
}

// Its History line, with its line break.
inline std::string HistoryLine(const SYSTEMTIME& start, const SYSTEMTIME& end,
                               std::uint64_t received, std::uint64_t sent) {
    return TrafficRecordLine(ConnectionRecord(start, end, received, sent)) + "\r\n";
}
