#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CTrafficIndex;
class IProfile;

// The units a volume is typed and shown in, as the History shows them.
inline constexpr std::uint64_t kVolumeMegabyte = 1024 * 1024;
inline constexpr std::uint64_t kVolumeGigabyte = 1024 * kVolumeMegabyte;

// The user's data allowance per billing period: what the operator lets them use each month
// before the line slows down or costs more.
struct AllowanceSettings {
    bool enabled = false;
    std::uint64_t volumeBytes = 0;
    unsigned startDay = 1;  // of the month, 1 to 31; past the month's end: its last day
    bool receivedOnly = false;
    unsigned warningPercent = 90;  // 1 to 100
    bool hangUpAtLimit = false;
};

// The settings from the profile; a value out of its range reads as its default, and without a
// volume the allowance is off.
AllowanceSettings LoadAllowance(IProfile& profile);
void SaveAllowance(IProfile& profile, const AllowanceSettings& settings);

// A billing period: the days [firstDay, nextDay), counted as the History counts them (DayOf),
// from local midnight to local midnight.
struct BillingPeriod {
    std::uint32_t firstDay = 0;
    std::uint32_t nextDay = 0;
    bool operator==(const BillingPeriod&) const = default;
};
// The period that holds the day.
BillingPeriod PeriodOf(std::uint32_t day, unsigned startDay);

// The bytes a connection's totals count for.
std::uint64_t CountedBytes(std::uint64_t received, std::uint64_t sent, bool receivedOnly);
// The bytes of the History's connections that started in the period (from its day sums).
std::uint64_t UsedInPeriod(const CTrafficIndex& index, const BillingPeriod& period,
                           bool receivedOnly);

// A volume as a user types it: a positive number with MB or GB ("10 GB", "1.5GB", "500 mb"), in
// the units of 1024 that the History shows. Nothing for anything else.
std::optional<std::uint64_t> ParseVolume(std::string_view text);
// A volume as the window shows it: "10 GB", "7.4 GB", "500 MB" (one decimal where it has one).
std::string VolumeText(std::uint64_t bytes);

// How far the period's use has come.
enum class AllowanceLevel { Below, Warning, Limit };
AllowanceLevel LevelOf(std::uint64_t used, const AllowanceSettings& settings);
// The percentage used, rounded down (a limit is 100 % only once reached).
unsigned PercentUsed(std::uint64_t used, std::uint64_t volume);

// "Used: 7.4 GB of 10 GB (74 %), 12 days left" for the window, "7.4 of 10 GB used (74 %)" for
// the tray's tooltip.
std::string AllowanceLine(std::uint64_t used, std::uint64_t volume, std::uint32_t daysLeft);
std::string AllowanceTip(std::uint64_t used, std::uint64_t volume);

// What the user has been told in a period, and whether they chose to connect anyway: kept in the
// profile so that a restart within the period tells nothing twice.
struct AllowanceTold {
    bool warning = false;
    bool limit = false;
    bool connectAnyway = false;
    bool operator==(const AllowanceTold&) const = default;
};
// What was told in this period; nothing told when the stored period is another one.
AllowanceTold LoadAllowanceTold(IProfile& profile, const BillingPeriod& period);
void SaveAllowanceTold(IProfile& profile, const BillingPeriod& period, const AllowanceTold& told);
