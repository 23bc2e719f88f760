#pragma once

#include <string>
#include <string_view>

#include "ui/CodeEntryTexts.h"

// What the PUK dialog says while its OK is disabled: why the codes typed cannot be sent yet (the
// first reason), or nullptr when they can: the PUK of 8 digits and the new PIN of 4 to 8
// digits, typed twice alike.
const char* PukEntryProblem(std::string_view puk, std::string_view newPin, std::string_view repeat);

// "3 attempts left", "1 attempt left".
std::string AttemptsText(int attemptsLeft);
