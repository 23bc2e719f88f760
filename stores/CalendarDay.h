#pragma once

#include <cstdint>

// A day of the calendar (proleptic Gregorian).
struct CalendarDay {
    int year = 1601;
    unsigned month = 1;
    unsigned day = 1;
    bool operator==(const CalendarDay&) const = default;
};
// Days since 1 January 1601, as the History counts them (DayOf), and back.
std::uint32_t DayNumberOf(const CalendarDay& day);
CalendarDay CalendarDayOf(std::uint32_t dayNumber);
// The local date now.
CalendarDay Today();
