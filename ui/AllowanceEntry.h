#pragma once

#include <optional>
#include <string>

#include "stores/DataAllowance.h"
#include "ui/AllowanceEntryTexts.h"

// The data allowance's settings dialog as the user fills it in: the numbers as typed.
struct AllowanceEntry {
    bool enabled = false;
    std::string volume;    // "10 GB", "500 MB"
    std::string startDay;  // "15"
    bool receivedOnly = false;
    std::string warning;  // "90"
    bool hangUp = false;
    bool operator==(const AllowanceEntry&) const = default;
};

// The dialog's fields for the settings: the volume exactly, in GB or MB as it divides.
AllowanceEntry EntryOf(const AllowanceSettings& settings);

// What OK makes of the fields: the settings, or the message that names the field that is wrong
// (the volume a positive number with MB or GB, the day 1 to 31, the warning 1 to 100 %). A
// volume left empty is fine while the allowance is off.
struct AllowanceCheck {
    std::optional<AllowanceSettings> settings;
    std::string problem;
};
AllowanceCheck CheckAllowanceEntry(const AllowanceEntry& entry);
