#pragma once

#include <optional>
#include <string>

#include "dialup/RasRecords.h"

// The phone-book entry as RAS keeps it, read back with RasGetEntryPropertiesW in the record size
// RAS asks for (ras.h and the program's RAS contract cannot meet in one file).
struct StoredEntry {
    unsigned type = 0;  // dwType: 1 a phone entry
    RasEntry entry;
};
std::optional<StoredEntry> ReadPhonebookEntry(const std::string& name);
// The record size RAS reports for its default entry.
unsigned DefaultEntrySize();
