#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "stores/DataAllowance.h"
#include "ui/cli/CliOptions.h"

// The data allowance as "qp715-cli --allowance" prints it: the settings, the billing period
// that holds today, what is used in it and what is left (docs/cli.md).
struct AllowanceReport {
    AllowanceSettings settings;
    BillingPeriod period;
    std::uint32_t today = 0;  // counted as the History counts days
    std::uint64_t used = 0;
};

// A block of lines ("Allowance: none set" without one).
std::string ReadableAllowance(const AllowanceReport& report);
// One JSON object on one line.
std::string JsonAllowance(const AllowanceReport& report,
                          std::chrono::system_clock::time_point time);

// The line of the event stream for a level of the allowance reached while running, in the form
// asked for (docs/cli.md).
std::string AllowanceLevelLine(CliForm form, AllowanceLevel level, std::uint64_t used,
                               const AllowanceSettings& settings,
                               std::chrono::system_clock::time_point time);
