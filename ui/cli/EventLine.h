#pragma once

#include <string>

#include "ui/MessageLoop.h"

// The line qp715-cli prints for a message of the window: "<event name> <value or text>"; the
// connection's statistics as one such line per figure ("MODEM_EVENT_SEND_BYTES 5000", ...).
// A password is never printed; texts show as the window shows them, with '?' for each control
// character (see DisplayText).
std::string FormatEventLine(const WindowMessage& message);
