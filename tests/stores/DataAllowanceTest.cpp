// The data allowance's period, what counts in it, how it reads, and what is kept in the profile.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "stores/CalendarDay.h"
#include "stores/DataAllowance.h"
#include "stores/HistoryFile.h"
#include "stores/Settings.h"
#include "tests/support/Files.h"
#include "tests/support/MemoryStores.h"
#include "tests/support/Times.h"

namespace {

// Binary units: "10 GB" in the cases below means 10 × 1024³ bytes, so parsing, display and levels
// are all checked against 1024-based values.
constexpr std::uint64_t kMB = 1024 * 1024;
constexpr std::uint64_t kGB = 1024 * kMB;

// Turns a day number back into YYYY-MM-DD text through CalendarDayOf, so expectations read as
// dates and a failure prints the date that went wrong; the 16-char buffer fits the 10 characters
// and the terminator.
std::string DateText(std::uint32_t day) {
    const CalendarDay date = CalendarDayOf(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", date.year, date.month, date.day);
    return text;
}

}  // namespace

// PeriodOf starts the period on the start day of this month if today has reached it, else of the
// month before; a start day past a month's end falls on that month's last day. Example: today
// 2027-02-27 with start 31 gives February's start as the 28th, not yet reached, so the period is
// 2027-01-31 to 2027-02-28.
TEST(DataAllowance, ThePeriodRunsFromItsDayInOneMonthToItsDayInTheNext) {
    const struct {
        CalendarDay today;
        unsigned startDay;
        const char* first;
        const char* next;
    } cases[] = {
        {{2026, 12, 16}, 1, "2026-12-01", "2027-01-01"},  // the year's turn ahead
        {{2026, 12, 1}, 1, "2026-12-01", "2027-01-01"},
        {{2026, 12, 16}, 15, "2026-12-15", "2027-01-15"},
        {{2026, 12, 15}, 15, "2026-12-15", "2027-01-15"},
        {{2026, 12, 14}, 15, "2026-11-15", "2026-12-15"},
        {{2027, 1, 5}, 15, "2026-12-15", "2027-01-15"},  // the year's turn behind
        // A day past the month's end is its last day: February of 28 and 29 days, a month of 30.
        {{2027, 2, 28}, 31, "2027-02-28", "2027-03-31"},
        {{2027, 2, 27}, 31, "2027-01-31", "2027-02-28"},
        {{2028, 2, 29}, 31, "2028-02-29", "2028-03-31"},
        {{2028, 2, 28}, 31, "2028-01-31", "2028-02-29"},
        {{2027, 4, 30}, 31, "2027-04-30", "2027-05-31"},
        {{2027, 4, 29}, 31, "2027-03-31", "2027-04-30"},
        {{2027, 3, 1}, 30, "2027-02-28", "2027-03-30"},
        {{2027, 3, 31}, 31, "2027-03-31", "2027-04-30"},
        // The change to summer time (28 March 2027) is a day like any other.
        {{2027, 3, 28}, 15, "2027-03-15", "2027-04-15"},
    };
    // Both bounds are checked for every case, and today's date is streamed with each so a failing
    // row can be told apart.
    for (const auto& c : cases) {
        const BillingPeriod period = PeriodOf(DayNumberOf(c.today), c.startDay);
        EXPECT_EQ(DateText(period.firstDay), c.first) << DateText(DayNumberOf(c.today));
        EXPECT_EQ(DateText(period.nextDay), c.next) << DateText(DayNumberOf(c.today));
    }
}

TEST(DataAllowance, UsedCountsTheConnectionsThatStartedInThePeriod) {
    CTempFolder folder;
    const auto file = folder.Path() / "History";
    // January maps to 2027 and every other month to 2026, so one helper can place records on both
    // sides of the year's turn.
    const auto at = [](int month, int day, int hour, int minute = 0) {
        return LocalTime(month == 1 ? 2027 : 2026, month, day, hour, minute);
    };
    // The damaged line sits between good ones: ReadHistoryFile must skip it and still return a
    // reading with the lines after it.
    std::ofstream(file, std::ios::binary)
        << HistoryLine(at(12, 14, 23, 0), at(12, 15, 1, 0), 1, 2)             // started before
        << HistoryLine(at(12, 15, 0, 0), at(12, 15, 2, 0), 5 * kGB, 1 * kGB)  // at the start
        << "damaged;line\r\n"
        << HistoryLine(at(12, 31, 23, 0), at(1, 1, 1, 0), 100, 10)     // across the year
        << HistoryLine(at(1, 14, 23, 0), at(1, 15, 0, 0), 1000, 0)     // ends at the end
        << HistoryLine(at(1, 15, 0, 0), at(1, 15, 1, 0), 7 * kGB, 7);  // in the next period
    const auto reading = ReadHistoryFile(file);
    ASSERT_TRUE(reading.has_value());
    const BillingPeriod period = PeriodOf(DayNumberOf({2026, 12, 20}), 15);
    // A connection counts by its start alone, with the first day inclusive and the next day
    // exclusive. For the period 2026-12-15 to 2027-01-15: the 14 December record is out; the
    // midnight 15 December one (5 GB + 1 GB), the one across the year (110) and the one ending at
    // 15 January midnight (1000) are in; the one starting then is out.
    EXPECT_EQ(UsedInPeriod(reading->index, period, false), 6 * kGB + 100 + 10 + 1000);
    // With receivedOnly set, only the received half of each counted record is added: 5 GB + 100 +
    // 1000.
    EXPECT_EQ(UsedInPeriod(reading->index, period, true), 5 * kGB + 100 + 1000);
    // The next period begins 2027-01-15, so only the record starting at that midnight falls in it.
    EXPECT_EQ(UsedInPeriod(reading->index, PeriodOf(DayNumberOf({2027, 1, 15}), 15), false),
              7 * kGB + 7);
    // Received plus sent past the 64-bit range stays at the maximum instead of wrapping round to a
    // small number.
    EXPECT_EQ(CountedBytes(UINT64_MAX, 1, false), UINT64_MAX);
}

// ParseVolume accepts a positive number with a point or comma as decimal mark, optional spaces,
// and MB or GB in any case; zero, a missing or other unit, a sign, an exponent, trailing letters
// and a value too large for bytes all give nullopt.
TEST(DataAllowance, VolumesAsTheUserTypesThem) {
    const struct {
        const char* text;
        std::optional<std::uint64_t> bytes;
    } cases[] = {
        {"10 GB", 10 * kGB},         {"10GB", 10 * kGB},
        {" 1.5 gb ", kGB + kGB / 2}, {"500 MB", 500 * kMB},
        {"0,5 GB", kGB / 2},         {".5 GB", kGB / 2},
        {"0 GB", std::nullopt},      {"10", std::nullopt},
        {"GB", std::nullopt},        {"-1 GB", std::nullopt},
        {"10 TB", std::nullopt},     {"1e3 MB", std::nullopt},
        {"10 GBs", std::nullopt},    {"99999999999999 GB", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseVolume(c.text), c.bytes) << c.text;
    }
}

// Both the amount and the percentage are cut, not rounded: 10 GB − 1 shows as 9.9 GB and 99 %, and
// 12 GB + 600 MB (about 12.59 GB, 125.9 %) as 12.5 GB and 125 %. Amounts beyond the volume are
// shown as they are, and one day left reads "day", not "days".
TEST(DataAllowance, TheLineReadsUsedOfTheVolumeAndTheDaysLeft) {
    const struct {
        std::uint64_t used;
        std::uint32_t daysLeft;
        const char* line;
        const char* tip;
    } cases[] = {
        {0, 30, "Used: 0 MB of 10 GB (0 %), 30 days left", "0 MB of 10 GB used (0 %)"},
        {7 * kGB + 4 * kGB / 10 + kMB, 12, "Used: 7.4 GB of 10 GB (74 %), 12 days left",
         "7.4 GB of 10 GB used (74 %)"},
        {10 * kGB - 1, 1, "Used: 9.9 GB of 10 GB (99 %), 1 day left",
         "9.9 GB of 10 GB used (99 %)"},
        {10 * kGB, 1, "Used: 10 GB of 10 GB (100 %), 1 day left", "10 GB of 10 GB used (100 %)"},
        {12 * kGB + 600 * kMB, 3, "Used: 12.5 GB of 10 GB (125 %), 3 days left",
         "12.5 GB of 10 GB used (125 %)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AllowanceLine(c.used, 10 * kGB, c.daysLeft), c.line);
        EXPECT_EQ(AllowanceTip(c.used, 10 * kGB), c.tip);
    }
}

// With a volume of 1000 and a warning at 90 %, Warning starts at exactly 900 and Limit at exactly
// 1000, both inclusive.
TEST(DataAllowance, WarningAtItsLevelAndLimitAtTheVolume) {
    AllowanceSettings settings;
    settings.enabled = true;
    settings.volumeBytes = 1000;
    settings.warningPercent = 90;
    const struct {
        std::uint64_t used;
        AllowanceLevel level;
    } cases[] = {
        {0, AllowanceLevel::Below},     {899, AllowanceLevel::Below},
        {900, AllowanceLevel::Warning}, {999, AllowanceLevel::Warning},
        {1000, AllowanceLevel::Limit},  {5000, AllowanceLevel::Limit},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LevelOf(c.used, settings), c.level) << c.used;
    }
    settings.volumeBytes = 7;  // 90 % of 7 is 6.3: the warning from 7 bytes on, the limit too
    EXPECT_EQ(LevelOf(6, settings), AllowanceLevel::Below);
    // A disabled allowance reports Below whatever the usage, so nothing is warned about or
    // limited.
    settings.enabled = false;
    EXPECT_EQ(LevelOf(5000, settings), AllowanceLevel::Below);
}

TEST(DataAllowance, SettingsAndWhatWasToldAreKeptPerPeriod) {
    CMemoryProfile profile;
    // An empty profile loads with the allowance off.
    EXPECT_FALSE(LoadAllowance(profile).enabled);  // off for a user who never set it
    AllowanceSettings settings;
    settings.enabled = true;
    settings.volumeBytes = 12 * kGB;  // beyond 32 bits
    settings.startDay = 31;
    settings.receivedOnly = true;
    settings.warningPercent = 80;
    settings.hangUpAtLimit = true;
    // Every field is saved and read back unchanged, including a start day of 31 and the 64-bit
    // volume.
    SaveAllowance(profile, settings);
    const AllowanceSettings loaded = LoadAllowance(profile);
    EXPECT_TRUE(loaded.enabled);
    EXPECT_EQ(loaded.volumeBytes, 12 * kGB);
    EXPECT_EQ(loaded.startDay, 31u);
    EXPECT_TRUE(loaded.receivedOnly);
    EXPECT_EQ(loaded.warningPercent, 80u);
    EXPECT_TRUE(loaded.hangUpAtLimit);

    // Values out of range read as their defaults; without a volume the allowance is off.
    profile.WriteProfileInt(kSectionConfig, kValueAllowanceDay, 32);
    profile.WriteProfileInt(kSectionConfig, kValueAllowanceWarning, 0);
    profile.WriteProfileString(kSectionConfig, kValueAllowanceBytes, "12x");
    // Start day 32 falls back to 1 and warning 0 to 90, while a volume text that does not parse
    // fully ("12x") turns the whole allowance off rather than using a default volume.
    const AllowanceSettings damaged = LoadAllowance(profile);
    EXPECT_EQ(damaged.startDay, 1u);
    EXPECT_EQ(damaged.warningPercent, 90u);
    EXPECT_FALSE(damaged.enabled);

    // With start day 15, 16 December lies in the period from 15 December, while 10 December lies
    // in the one from 15 November.
    const BillingPeriod december = PeriodOf(DayNumberOf({2026, 12, 16}), 15);
    const BillingPeriod november = PeriodOf(DayNumberOf({2026, 12, 10}), 15);
    // A period nothing was saved for reads as the default AllowanceTold, all false.
    EXPECT_EQ(LoadAllowanceTold(profile, december), AllowanceTold{});
    SaveAllowanceTold(profile, december, {true, false, true});
    EXPECT_EQ(LoadAllowanceTold(profile, december), (AllowanceTold{true, false, true}));
    // The clock set back before the period's start: that period has been told nothing.
    EXPECT_EQ(LoadAllowanceTold(profile, november), AllowanceTold{});
    const BillingPeriod january = PeriodOf(DayNumberOf({2027, 1, 15}), 15);
    // What was told is tied to the period it was saved in, so the following period starts with
    // nothing told again.
    EXPECT_EQ(LoadAllowanceTold(profile, january), AllowanceTold{});
}
