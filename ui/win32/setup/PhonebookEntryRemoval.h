#pragma once

#include <string>

// RasDeleteEntryW on the default phone book, apart from the program's own RAS contract
// (dialup/RasApi.h), which names the same things as ras.h. 0 once the entry is gone (also when
// there was none), otherwise RAS's error code.
unsigned RemovePhonebookEntry(const std::string& entryName);
