#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The current user's Run value of the program and Task Manager's switch beside it, as Windows
// reads them, for tests that see no more of windows.h than the window's behaviour allows.

// The Run value's text (UTF-8); nothing when it is missing or no text.
std::optional<std::string> RunValue();
// Task Manager's approval of the value, as its Startup tab writes it: first byte even for on,
// odd for off.
void SetStartupApproval(std::uint8_t first);
bool HasStartupApproval();
