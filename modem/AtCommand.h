#pragma once

#include <optional>
#include <string>
#include <string_view>

// Commands are built in buffers of 128 bytes on the module's side of the design: a command
// with its value must fit in 127 bytes.
constexpr std::size_t kMaxFormattedCommand = 127;

// True when the text may stand between double quotes in an AT command: no '"' and no control
// character (CR, LF and the rest), any of which would end or change the command.
bool IsSafeAtValue(std::string_view value);

// The pattern with its one "%S" replaced by the value. Empty (nothing to send) when the value
// is not safe or the command would not fit in kMaxFormattedCommand bytes.
std::optional<std::string> FormatAtCommand(std::string_view pattern, std::string_view value);

// A SIM PIN or PUK as the SIM takes it: 4 to 8 decimal digits. Nothing else goes into
// AT+CPIN, whatever a user types.
bool IsSimCode(std::string_view code);
