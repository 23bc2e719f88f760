/*
 * Holds the data-allowance arithmetic: loading and saving its settings in the profile's config
 * section with range checks, finding the billing period around a day, totalling a period's traffic
 * from the traffic index, parsing and showing volumes in MB or GB, and deciding whether usage is
 * below, at the warning level or at the limit. Which notices were already shown is saved as bit
 * flags together with the period's first day, so that they reset when a new period begins.
 */
#include "stores/DataAllowance.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "stores/CalendarDay.h"
#include "stores/Profile.h"
#include "stores/Settings.h"
#include "stores/TrafficIndex.h"

namespace {

// A volume beyond this (8 PiB) is no allowance anyone sells.
constexpr std::uint64_t kMostVolume = std::uint64_t{1} << 53;

// Bit flags, combined into one profile value by SaveAllowanceTold and split again by
// LoadAllowanceTold.
constexpr unsigned kToldWarning = 1;
constexpr unsigned kToldLimit = 2;
constexpr unsigned kToldConnectAnyway = 4;

unsigned DaysInMonth(int year, unsigned month) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2000 is a leap year, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// The period's first day in the month of the date.
CalendarDay StartIn(int year, unsigned month, unsigned startDay) {
    // A start day past the month's end falls to its last day: start day 31 in February 2023 gives
    // 28 February.
    return {year, month, std::min(startDay, DaysInMonth(year, month))};
}

CalendarDay MonthAfter(const CalendarDay& day, unsigned startDay) {
    return day.month == 12 ? StartIn(day.year + 1, 1, startDay)
                           : StartIn(day.year, day.month + 1, startDay);
}

CalendarDay MonthBefore(const CalendarDay& day, unsigned startDay) {
    return day.month == 1 ? StartIn(day.year - 1, 12, startDay)
                          : StartIn(day.year, day.month - 1, startDay);
}

// One decimal where the amount has one: "7.4", "10".
std::string Amount(double amount) {
    char text[64];
    // Floored to a tenth rather than rounded, so 9.99 shows as 9.9 and never as the next whole
    // number.
    std::snprintf(text, sizeof text, "%.1f", std::floor(amount * 10) / 10);
    std::string shown = text;
    // A whole amount loses its ".0": 10.0 shows as "10".
    if (shown.size() > 2 && shown.compare(shown.size() - 2, 2, ".0") == 0) {
        shown.resize(shown.size() - 2);
    }
    return shown;
}

}  // namespace

AllowanceSettings LoadAllowance(IProfile& profile) {
    AllowanceSettings settings;
    const std::string volume = profile.GetProfileString(kSectionConfig, kValueAllowanceBytes);
    std::uint64_t bytes = 0;
    const auto [end, error] = std::from_chars(volume.data(), volume.data() + volume.size(), bytes);
    // Taken only as a whole decimal number with nothing after it, above zero and at most
    // kMostVolume; anything else leaves the volume as AllowanceSettings sets it.
    if (error == std::errc() && end == volume.data() + volume.size() && bytes > 0 &&
        bytes <= kMostVolume) {
        settings.volumeBytes = bytes;
    }
    // Needs both the stored flag and a usable volume, so a stored flag with a bad volume reads as
    // off.
    settings.enabled =
        profile.GetProfileInt(kSectionConfig, kValueAllowance) == 1 && settings.volumeBytes > 0;
    const unsigned day = profile.GetProfileInt(kSectionConfig, kValueAllowanceDay, 1);
    // Days outside 1 to 31 fall back to 1, and warnings outside 1 to 100 below fall back to 90
    // percent.
    settings.startDay = day >= 1 && day <= 31 ? day : 1;
    settings.receivedOnly = profile.GetProfileInt(kSectionConfig, kValueAllowanceReceived) == 1;
    const unsigned warning = profile.GetProfileInt(kSectionConfig, kValueAllowanceWarning, 90);
    settings.warningPercent = warning >= 1 && warning <= 100 ? warning : 90;
    settings.hangUpAtLimit = profile.GetProfileInt(kSectionConfig, kValueAllowanceHangUp) == 1;
    return settings;
}

void SaveAllowance(IProfile& profile, const AllowanceSettings& settings) {
    profile.WriteProfileInt(kSectionConfig, kValueAllowance, settings.enabled ? 1 : 0);
    profile.WriteProfileString(kSectionConfig, kValueAllowanceBytes,
                               std::to_string(settings.volumeBytes));
    profile.WriteProfileInt(kSectionConfig, kValueAllowanceDay, settings.startDay);
    profile.WriteProfileInt(kSectionConfig, kValueAllowanceReceived, settings.receivedOnly ? 1 : 0);
    profile.WriteProfileInt(kSectionConfig, kValueAllowanceWarning, settings.warningPercent);
    profile.WriteProfileInt(kSectionConfig, kValueAllowanceHangUp, settings.hangUpAtLimit ? 1 : 0);
}

BillingPeriod PeriodOf(std::uint32_t day, unsigned startDay) {
    // Clamped again here because callers may pass a start day that LoadAllowance did not check.
    startDay = std::clamp(startDay, 1u, 31u);
    const CalendarDay date = CalendarDayOf(day);
    const CalendarDay thisMonth = StartIn(date.year, date.month, startDay);
    // With start day 15, 20 March lies in 15 March to 15 April, while 10 March is before this
    // month's start and lies in 15 February to 15 March; nextDay is always the following period's
    // first day.
    if (date.day >= thisMonth.day) {
        return {DayNumberOf(thisMonth), DayNumberOf(MonthAfter(thisMonth, startDay))};
    }
    return {DayNumberOf(MonthBefore(thisMonth, startDay)), DayNumberOf(thisMonth)};
}

std::uint64_t CountedBytes(std::uint64_t received, std::uint64_t sent, bool receivedOnly) {
    if (receivedOnly) {
        return received;
    }
    // Saturates at UINT64_MAX instead of wrapping when the sum would overflow.
    return received > UINT64_MAX - sent ? UINT64_MAX : received + sent;
}

std::uint64_t UsedInPeriod(const CTrafficIndex& index, const BillingPeriod& period,
                           bool receivedOnly) {
    // An empty or reversed period counts nothing; otherwise nextDay lies outside the period, so
    // the last day given to Totals is nextDay - 1.
    if (period.nextDay <= period.firstDay) {
        return 0;
    }
    const DayTraffic totals = index.Totals(period.firstDay, period.nextDay - 1);
    return CountedBytes(totals.received, totals.sent, receivedOnly);
}

std::optional<std::uint64_t> ParseVolume(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    std::size_t at = 0;
    std::uint64_t whole = 0;
    std::uint64_t fraction = 0;
    std::uint64_t scale = 1;
    const auto digit = [&](std::size_t i) {
        return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
    };
    for (; digit(at); ++at) {
        // Stops the whole part once it is too large for even the smallest unit, before the
        // multiply below could overflow.
        if (whole > kMostVolume / kVolumeMegabyte) {
            return std::nullopt;
        }
        whole = whole * 10 + static_cast<std::uint64_t>(text[at] - '0');
    }
    const bool hasWhole = at > 0;
    if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
        ++at;
        for (; digit(at); ++at) {
            // Only six fraction digits are kept: "1.2345678" keeps 234567 with scale 1000000.
            if (scale < 1000000) {  // finer than a millionth adds nothing
                fraction = fraction * 10 + static_cast<std::uint64_t>(text[at] - '0');
                scale *= 10;
            }
        }
    }
    // A text with no digits at all is no number; ".5 GB" and "5. GB" are both accepted.
    if (!hasWhole && scale == 1) {
        return std::nullopt;
    }
    while (at < text.size() && blank(text[at])) {
        ++at;
    }
    std::string unit(text.substr(at));
    for (char& c : unit) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // The unit must be exactly MB or GB in any letter case after optional blanks; a missing unit
    // fails.
    const std::uint64_t size = unit == "MB" ? kVolumeMegabyte : unit == "GB" ? kVolumeGigabyte : 0;
    if (size == 0 || whole > kMostVolume / size) {
        return std::nullopt;
    }
    // For example "1.5 GB" gives 1 × size + 5 × size / 10, the fraction's bytes truncated.
    const std::uint64_t bytes = whole * size + fraction * size / scale;
    // Zero is refused, so "0 MB" or a fraction that truncates to no bytes fails.
    if (bytes == 0 || bytes > kMostVolume) {
        return std::nullopt;
    }
    return bytes;
}

std::string VolumeText(std::uint64_t bytes) {
    // Shown in GB from one gigabyte up, in MB below it.
    if (bytes >= kVolumeGigabyte) {
        return Amount(static_cast<double>(bytes) / kVolumeGigabyte) + " GB";
    }
    return Amount(static_cast<double>(bytes) / kVolumeMegabyte) + " MB";
}

unsigned PercentUsed(std::uint64_t used, std::uint64_t volume) {
    if (volume == 0) {
        return 0;
    }
    // Computed in long double so that used × 100 cannot overflow.
    const long double percent = std::floor(static_cast<long double>(used) * 100 / volume);
    if (used < volume && percent >= 100) {
        return 99;  // a limit is 100 % only once reached
    }
    // Capped at one million percent for far overshot volumes.
    return percent > 1e6L ? 1000000u : static_cast<unsigned>(percent);
}

AllowanceLevel LevelOf(std::uint64_t used, const AllowanceSettings& settings) {
    const std::uint64_t volume = settings.volumeBytes;
    if (!settings.enabled || volume == 0) {
        return AllowanceLevel::Below;
    }
    if (used >= volume) {
        return AllowanceLevel::Limit;
    }
    // used * 100 >= volume * warning, without overflow: the level's bytes rounded up.
    const std::uint64_t warning = settings.warningPercent;
    // Splits volume into hundreds and remainder: volume 1001 at 90 gives 10 × 90 + 1 × 90 / 100 =
    // 900, and the remainder 90 is not 0, so level is 901, 900.9 rounded up; volume 1050 gives 945
    // exactly.
    const std::uint64_t floor = volume / 100 * warning + volume % 100 * warning / 100;
    const std::uint64_t level = floor + (volume % 100 * warning % 100 != 0 ? 1 : 0);
    return used >= level ? AllowanceLevel::Warning : AllowanceLevel::Below;
}

std::string AllowanceLine(std::uint64_t used, std::uint64_t volume, std::uint32_t daysLeft) {
    // "day" in the singular only for exactly one day left.
    return "Used: " + VolumeText(used) + " of " + VolumeText(volume) + " (" +
           std::to_string(PercentUsed(used, volume)) + " %), " + std::to_string(daysLeft) +
           (daysLeft == 1 ? " day left" : " days left");
}

std::string AllowanceTip(std::uint64_t used, std::uint64_t volume) {
    return VolumeText(used) + " of " + VolumeText(volume) + " used (" +
           std::to_string(PercentUsed(used, volume)) + " %)";
}

AllowanceTold LoadAllowanceTold(IProfile& profile, const BillingPeriod& period) {
    // Flags saved for another period read as nothing told, so each period starts afresh.
    if (profile.GetProfileInt(kSectionConfig, kValueAllowancePeriod) != period.firstDay) {
        return {};
    }
    const unsigned told = profile.GetProfileInt(kSectionConfig, kValueAllowanceTold);
    return {(told & kToldWarning) != 0, (told & kToldLimit) != 0, (told & kToldConnectAnyway) != 0};
}

void SaveAllowanceTold(IProfile& profile, const BillingPeriod& period, const AllowanceTold& told) {
    // The period is stored with the flags so that LoadAllowanceTold can tell stale flags apart.
    profile.WriteProfileInt(kSectionConfig, kValueAllowancePeriod, period.firstDay);
    profile.WriteProfileInt(kSectionConfig, kValueAllowanceTold,
                            (told.warning ? kToldWarning : 0) | (told.limit ? kToldLimit : 0) |
                                (told.connectAnyway ? kToldConnectAnyway : 0));
}
