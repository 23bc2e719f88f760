#pragma once

#include <optional>
#include <string>
#include <vector>

#include "modem/SmsInbox.h"

#include "ui/MessageLoop.h"
#include "ui/cli/ModemReport.h"

// qp715-cli's words for a person. Module texts show as the window shows them, with '?' for
// every control and bidirectional control (see DisplayText); a password never shows.

// The line for a message, worded with what the report holds once it has followed the message
// ("Signal: 4 of 5 bars (Good, 80 %)", "Network: LTE on Telekom.de"); nothing for a message
// that tells a person nothing on its own (the attempts left, which the SIM's line tells).
std::optional<std::string> ReadableEventLine(const WindowMessage& message,
                                             const ModemReport& report);

// The block of "qp715-cli status": the modem, the SIM, the network and the connection, one
// value a line under each heading.
std::string ReadableStatus(const ModemReport& report);

// The messages of "qp715-cli --messages", newest first, one block each: "From:", "Time:" (the
// service centre's, with its zone), the text indented below, a blank line after.
std::string ReadableMessages(const std::vector<InboxMessage>& inbox);

// The service centre's time as "2026-12-01T09:00:00+01:00".
std::string SmsTimeText(const SmsTime& time);
