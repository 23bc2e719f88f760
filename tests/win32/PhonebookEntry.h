#pragma once

#include <optional>
#include <string>

#include "dialup/RasRecords.h"

// The phone-book entry as RAS keeps it, read back with RasGetEntryPropertiesW (ras.h and the
// program's RAS contract cannot meet in one file), with the size of its record.
struct StoredEntry {
    unsigned size = 0;
    RasEntry entry;
};
std::optional<StoredEntry> ReadPhonebookEntry(const std::string& name);
// The record size RAS reports for its default entry.
unsigned DefaultEntrySize();
