#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "stores/DataAllowance.h"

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
