#pragma once

#include <string>

#include "ui/MessageLoop.h"

// The line qp715-cli prints for a message of the window: "<event name> <value or text>".
// A password is never printed; control characters in texts show as '?'.
std::string FormatEventLine(const WindowMessage& message);
