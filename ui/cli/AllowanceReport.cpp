/*
 * Renders a data allowance report for the command line as a readable block or a one-line JSON
 * object, and the line emitted when a warning or limit level is reached while running. Dates come
 * from day numbers through CalendarDayOf; the period's last day is the day before nextDay, and
 * days left are nextDay minus today. Volume texts, the usage line, percentages and notices come
 * from the allowance helpers.
 */
#include "ui/cli/AllowanceReport.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "stores/CalendarDay.h"
#include "ui/AllowanceWatch.h"
#include "ui/cli/JsonText.h"

using json = nlohmann::ordered_json;

namespace {

std::string DateText(std::uint32_t day) {
    const CalendarDay date = CalendarDayOf(day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", date.year, date.month, date.day);
    return text;
}

std::uint64_t Left(const AllowanceReport& report) {
    const std::uint64_t volume = report.settings.volumeBytes;
    // Left stays zero once usage reaches or passes the volume, so the unsigned subtraction cannot
    // wrap below zero.
    return report.used < volume ? volume - report.used : 0;
}

}  // namespace

std::string ReadableAllowance(const AllowanceReport& report) {
    const AllowanceSettings& settings = report.settings;
    // A disabled allowance prints only this line; period, usage and what is left are then not
    // shown.
    if (!settings.enabled) {
        return "Allowance: none set\n";
    }
    return "Allowance: " + VolumeText(settings.volumeBytes) + " a month from day " +
           std::to_string(settings.startDay) + ", " +
           (settings.receivedOnly ? "received bytes counted" : "received and sent bytes counted") +
           "\nPeriod: " + DateText(report.period.firstDay) + " to " +
           DateText(report.period.nextDay - 1) + "\n" +
           AllowanceLine(report.used, settings.volumeBytes, report.period.nextDay - report.today) +
           "\nLeft: " + VolumeText(Left(report)) + "\n";
}

std::string JsonAllowance(const AllowanceReport& report,
                          std::chrono::system_clock::time_point time) {
    const AllowanceSettings& settings = report.settings;
    // ordered_json keeps keys in insertion order, so time and set come first and the allowance
    // fields follow in the order given to update.
    json object = {{"time", JsonTime(time)}, {"set", settings.enabled}};
    if (settings.enabled) {
        object.update({{"volume", settings.volumeBytes},
                       {"start_day", settings.startDay},
                       {"counted", settings.receivedOnly ? "received" : "received and sent"},
                       {"from", DateText(report.period.firstDay)},
                       {"to", DateText(report.period.nextDay - 1)},
                       {"days_left", report.period.nextDay - report.today},
                       {"used", report.used},
                       {"left", Left(report)},
                       {"percent", PercentUsed(report.used, settings.volumeBytes)}});
    }
    return object.dump(-1, ' ', true);
}

std::string AllowanceLevelLine(CliForm form, AllowanceLevel level, std::uint64_t used,
                               const AllowanceSettings& settings,
                               std::chrono::system_clock::time_point time) {
    const bool limit = level == AllowanceLevel::Limit;
    switch (form) {
        case CliForm::Events:
            return std::string(limit ? "ALLOWANCE_LIMIT " : "ALLOWANCE_WARNING ") +
                   std::to_string(used) + " " + std::to_string(settings.volumeBytes);
        case CliForm::Json:
            return json{{"time", JsonTime(time)},
                        {"event", "allowance"},
                        {"level", limit ? "limit" : "warning"},
                        {"used", used},
                        {"volume", settings.volumeBytes}}
                .dump(-1, ' ', true);
        // The readable form, and any form not named above, takes the text of AllowanceNotice.
        default:
            return AllowanceNotice(level, used, settings);
    }
}
