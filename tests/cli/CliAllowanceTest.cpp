// qp715-cli --allowance: the period, what is used in it and what is left, from the History and
// the settings as the window keeps them.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>

#include "stores/CalendarDay.h"
#include "stores/DataAllowance.h"
#include "tests/cli/CliRun.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestProfile.h"
#include "tests/support/Times.h"

namespace {

// These are binary units, as the expected output reads 10 * kGB as "10 GB".
constexpr std::uint64_t kMB = 1024ull * 1024;
constexpr std::uint64_t kGB = 1024 * kMB;

// Formats the day as YYYY-MM-DD, the form of the Period line and the JSON "from" field.
std::string DateText(const CalendarDay& day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", day.year, day.month, day.day);
    return text;
}

// Runs the CLI with the given arguments, reads all its output until it closes, then collects the
// exit status.
Result RunToEnd(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {QP715_CLI};
    command.insert(command.end(), arguments.begin(), arguments.end());
    CChildProcess cli(command);
    Result result;
    result.output = cli.ReadToEnd();
    result.status = cli.End(0);
    return result;
}

}  // namespace

TEST(CliAllowance, PrintsThePeriodTheUseAndWhatIsLeft) {
    CTempFolder data;
    ::setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    CTestProfile profile;
    const std::string name = profile.Name().toStdString();

    const Result unset = RunToEnd({"--allowance", "--profile", name});
    EXPECT_EQ(unset.status, 0);
    EXPECT_EQ(unset.output, "Allowance: none set\n");

    // A period that starts today: a connection that started the day before (the last period's)
    // and two that started today.
    const CalendarDay today = Today();
    // Taking today's day of month as the start day makes the period begin today, so the day before
    // belongs to the previous period.
    const BillingPeriod period = PeriodOf(DayNumberOf(today), today.day);  // starts today
    const CalendarDay first = CalendarDayOf(period.firstDay);
    const CalendarDay before = CalendarDayOf(period.firstDay - 1);
    std::filesystem::create_directories(data.Path() / "qp715-manager");
    const auto at = [](const CalendarDay& day, int hour) {
        return LocalTime(day.year, static_cast<int>(day.month), static_cast<int>(day.day), hour);
    };
    // Only connections that start in the period count. The 9 GB one started the day before and is
    // left out although it ends today. The other two give 7 GB + 512 MB + 512 MB = 8 GB with both
    // directions counted.
    std::ofstream(data.Path() / "qp715-manager" / "History", std::ios::binary)
        << HistoryLine(at(before, 22), at(first, 1), 9 * kGB, 0)
        << HistoryLine(at(first, 0), at(first, 1), 7 * kGB, 512 * kMB)
        << HistoryLine(at(first, 2), at(first, 3), 512 * kMB, 0);
    AllowanceSettings settings;
    settings.enabled = true;
    settings.volumeBytes = 10 * kGB;
    settings.startDay = today.day;
    SaveAllowance(profile.Profile(), settings);

    // Days left equals the period's full length, since the period begins today.
    const std::string days = std::to_string(period.nextDay - period.firstDay);
    const Result shown = RunToEnd({"--allowance", "--profile", name});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.output, "Allowance: 10 GB a month from day " + std::to_string(today.day) +
                                ", received and sent bytes counted\nPeriod: " + DateText(first) +
                                " to " + DateText(CalendarDayOf(period.nextDay - 1)) +
                                "\nUsed: 8 GB of 10 GB (80 %), " + days +
                                " days left\nLeft: 2 GB\n");

    // Counting received bytes only leaves 7 GB + 512 MB used, which gives 2.5 GB left and 75
    // percent.
    settings.receivedOnly = true;
    SaveAllowance(profile.Profile(), settings);
    const Result json = RunToEnd({"--allowance", "--json", "--profile", name});
    EXPECT_EQ(json.status, 0);
    const auto object = nlohmann::json::parse(json.output);
    EXPECT_EQ(object["set"], true);
    EXPECT_EQ(object["volume"], 10 * kGB);
    EXPECT_EQ(object["counted"], "received");
    EXPECT_EQ(object["from"], DateText(first));
    EXPECT_EQ(object["used"], 7 * kGB + kGB / 2);
    EXPECT_EQ(object["left"], 2 * kGB + kGB / 2);
    EXPECT_EQ(object["percent"], 75);

    const Result refused = RunToEnd({"--allowance", "--connect"});
    EXPECT_EQ(refused.status, 2);
}

// While connected, the event stream says once when the warning level and once when the limit of
// a small allowance is reached, the simulator's connection receiving 1 MB a second.
TEST(CliAllowance, TheEventStreamSaysOnceWhenEachLevelIsReached) {
    CTempFolder data;
    ::setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    CTestProfile profile;
    AllowanceSettings settings;
    settings.enabled = true;
    settings.volumeBytes = 4 * kMB;
    settings.warningPercent = 50;
    SaveAllowance(profile.Profile(), settings);
    const std::string scenario = (data.Path() / "rates.scn").string();
    // The simulated connection receives 1,048,576 bytes a second and sends none, so a 4 MB
    // allowance with a 50 % warning should reach the warning after about 2 s and the limit after
    // about 4 s.
    std::ofstream(scenario) << "rates 1048576 0\n";

    const Result result = RunCliUntil({"--simulate=" + scenario, "--connect", "--events",
                                       "--seconds=120", "--profile", profile.Name().toStdString()},
                                      "ALLOWANCE_LIMIT");
    const std::string& output = result.output;
    const auto warning = output.find("\nALLOWANCE_WARNING ");
    const auto limit = output.find("\nALLOWANCE_LIMIT ");
    ASSERT_NE(limit, std::string::npos) << output;
    // If no warning was printed, find returns npos, which exceeds any position, so this check
    // fails too.
    ASSERT_LT(warning, limit) << output;
    EXPECT_EQ(output.find("\nALLOWANCE_WARNING ", warning + 1), std::string::npos);
    EXPECT_EQ(output.find("\nALLOWANCE_LIMIT ", limit + 1), std::string::npos);
    std::uint64_t used = 0;
    std::uint64_t volume = 0;
    // The warning line carries the used bytes and the volume. Used lies between the 50 % level of
    // 2 MB and the 4 MB limit.
    ASSERT_EQ(std::sscanf(output.c_str() + warning, "\nALLOWANCE_WARNING %llu %llu",
                          reinterpret_cast<unsigned long long*>(&used),
                          reinterpret_cast<unsigned long long*>(&volume)),
              2);
    EXPECT_GE(used, 2 * kMB);
    EXPECT_LT(used, 4 * kMB);
    EXPECT_EQ(volume, 4 * kMB);
    // The limit line's first number is the used total, which is at least the full volume.
    ASSERT_EQ(std::sscanf(output.c_str() + limit, "\nALLOWANCE_LIMIT %llu",
                          reinterpret_cast<unsigned long long*>(&used)),
              1);
    EXPECT_GE(used, 4 * kMB);
}
