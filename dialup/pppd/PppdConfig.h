#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "dialup/RasApi.h"

// The phone-book entry as pppd reads it: an options file and the chat script of the dial, both
// readable by the user only. The password never goes into a file: pppd gets it through a pipe.

// The text as one pppd option word in double quotes; empty for text that cannot be one
// (control characters).
std::optional<std::string> QuotePppdWord(const std::string& text);

// The options of the entry for the modem's data port. Without a chat script the connect
// command is left to the installed peers file.
std::string PppdEntryOptions(const RasEntry& entry, const std::string& devicePath,
                             const std::filesystem::path& chatScript);
// The chat exchange that dials the entry's number; empty for a number that is not a dial string.
std::optional<std::string> PppdChatScript(const std::string& phoneNumber);
// The options of one dial: the user name.
std::optional<std::string> PppdDialOptions(const std::string& userName);
