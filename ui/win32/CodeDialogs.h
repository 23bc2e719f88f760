#pragma once

#include <optional>
#include <string>

#include "ui/UmbrixView.h"

#include <windows.h>

// The SIM's code dialogs, modal, their edits masked and taking digits only; OK stays disabled
// until what is typed can be sent, and the attempts left are shown when the module told them.
// Each returns what the user typed, or nothing on Cancel; the edits are emptied when it closes.

// "Enter Pin Code" (dialog 154): a PIN of 4 to 8 digits; says when the last PIN was refused.
std::optional<std::string> RunPinDialog(HINSTANCE instance, HWND owner,
                                        std::optional<int> attemptsLeft, bool refused);
// "Enter PUK Code" (dialog 155): the PUK of 8 digits and a new PIN typed twice alike; the line
// above the buttons says what is missing.
std::optional<PukEntry> RunPukDialog(HINSTANCE instance, HWND owner,
                                     std::optional<int> attemptsLeft);
