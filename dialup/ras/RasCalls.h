#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "dialup/RasRecords.h"

// The RAS calls the adapter makes, with plain types: ras.h and the program's own RAS contract
// (dialup/RasApi.h) name the same things and cannot meet in one file. Texts cross into UTF-16
// here.
namespace rascalls {

using Notifier = void (*)(unsigned message, unsigned state, unsigned error);

// The phone entry in the default phone book, in a record of the size RAS reports for its default
// entry. 0 or RAS's error code.
unsigned SetEntryProperties(const std::string& entryName, const RasEntry& entry);
// RasDialW with the notifier (type 0). The handle is stored in *handle before the notifier
// hears of the dial. A text longer than its field in the dial record is refused
// (ERROR_INVALID_PARAMETER).
unsigned Dial(const RasDialParams& params, Notifier notifier, std::atomic<std::uintptr_t>* handle);
// RasHangUpW; once it returns, the notifier is not called again for the dial it ends.
unsigned HangUp(std::uintptr_t handle);
unsigned GetConnectStatus(std::uintptr_t handle, unsigned* state);
// The first connection RasEnumConnectionsW lists for the entry; 0 when there is none.
std::uintptr_t FindConnection(const std::string& entryName);
// Whether RasEnumDevicesW lists a modem of this name: the device a phone-book entry names must
// be one of them, by the exact name RAS knows it by.
bool HasModem(const std::string& deviceName);
// RAS's 32-bit counters and the duration in milliseconds.
unsigned GetConnectionStatistics(std::uintptr_t handle, std::uint32_t* sent,
                                 std::uint32_t* received, std::uint32_t* durationMs);
// RAS's text for the code, else the system's (a Win32 code); none when neither has one.
std::optional<std::string> GetErrorString(unsigned code);

}  // namespace rascalls
