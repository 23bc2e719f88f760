#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the modem and the dial-up report, in the words the window and the console both use.

// A signal level of MODEM_EVENT_SIGNAL_LEVEL: bars 0 to 5 (99, the indicator's "no signal",
// and any other level outside 0 to 5 count as none), in words ("Excellent" for 5 down to
// "No Signal") and in percent (20 per bar).
struct SignalReading {
    int bars = 0;
    const char* word = "No Signal";
    int percent = 0;
};
SignalReading ReadSignal(std::int64_t level);

// "GSM", "UMTS", "LTE" for the network types 1 to 3; "NA" for anything else (no network).
const char* NetworkTypeText(std::int64_t type);

// The dial's progress in words for a RAS state ("Opening port", "Authenticating", ...);
// nullptr for a state without any (RASCS_Connected and RASCS_Disconnected among them).
const char* ProgressText(unsigned state);

// The text of a modem event as it is shown: the module's bytes read as UTF-8 (anything else as
// Latin-1), every control replaced by the mark (see DisplayText), the quotes removed where the
// event's text has them (operator, APN, user name, password, hardware, ICCID), trimmed.
std::string ShownModemText(int code, const std::optional<std::string>& text, char mark = ' ');
// The same text for a program that reads it: every character kept.
std::string ModemTextValue(int code, const std::optional<std::string>& text);
