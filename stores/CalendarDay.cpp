/*
 * Converts calendar days to and from a count of days since 1 January 1601 with std::chrono's civil
 * calendar, and reads the local date now.
 */
#include "stores/CalendarDay.h"

#include <chrono>

#include "stores/FileTime.h"

namespace {

const std::chrono::sys_days kDayZero{std::chrono::year{1601} / 1 / 1};

}  // namespace

std::uint32_t DayNumberOf(const CalendarDay& day) {
    const std::chrono::sys_days date{std::chrono::year{day.year} / std::chrono::month{day.month} /
                                     std::chrono::day{day.day}};
    // For example 1 March 1601 counts 31 + 28 = 59.
    return static_cast<std::uint32_t>((date - kDayZero).count());
}

CalendarDay CalendarDayOf(std::uint32_t dayNumber) {
    const std::chrono::year_month_day date{kDayZero + std::chrono::days{dayNumber}};
    return {static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
            static_cast<unsigned>(date.day())};
}

CalendarDay Today() {
    const SYSTEMTIME now = GetLocalTime();
    return {now.wYear, now.wMonth, now.wDay};
}
