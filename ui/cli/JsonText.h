#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "ui/MessageLoop.h"
#include "ui/cli/ModemReport.h"

// qp715-cli's JSON for programs (docs/cli.md names every field). Each text is the module's text
// itself, read as UTF-8 (anything else as Latin-1); the JSON library escapes it, every
// character beyond ASCII included, so that no line reaches a terminal with a control in it. A
// password never appears.

// The time as JSON gives it: UTC in ISO 8601 with milliseconds, "2025-03-01T12:00:00.250Z".
std::string JsonTime(std::chrono::system_clock::time_point time);

// One object for a message, on one line, with its time and what the report holds once it has
// followed the message: {"time":...,"event":"signal","level":4,"quality":"Good","percent":80}.
// Nothing for a message that tells nothing on its own (the attempts left, which the SIM's
// object carries).
std::optional<std::string> JsonEventLine(const WindowMessage& message, const ModemReport& report,
                                         std::chrono::system_clock::time_point time);

// The object of "qp715-cli status", on one line: the modem, the SIM, the network, the signal and
// the connection; with a failure (no modem answered), those are null and "error" says why.
std::string JsonStatus(const ModemReport& report, const std::optional<std::string>& failure,
                       std::chrono::system_clock::time_point time);
