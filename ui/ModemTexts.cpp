/*
 * Turns the modem's raw values and texts into what the window shows: signal levels into a word,
 * bars and percent, network type numbers into names, dial-up states into progress texts, and event
 * texts passed through the display rule or UTF-8 conversion.
 */
#include "ui/ModemTexts.h"

#include "base/Utf8.h"
#include "dialup/RasApi.h"
#include "modem/ModemEvents.h"
#include "modem/ResponseFields.h"

namespace {

bool TextHasQuotes(int code) {
    switch (code) {
        case MODEM_EVENT_OPERATOR:
        case MODEM_EVENT_APN:
        case MODEM_EVENT_HARDWARE:
        case MODEM_EVENT_USER_NAME:
        case MODEM_EVENT_PASSWORD:
        case MODEM_EVENT_ICCID:
            return true;
        default:
            return false;
    }
}

// Quotes are removed anywhere in the text, not only at its ends, and only for the listed events;
// every text is then trimmed.
std::string Unquoted(int code, std::string text) {
    if (TextHasQuotes(code)) {
        std::erase(text, '"');
    }
    return Trimmed(text);
}

}  // namespace

// Levels 0 to 5 map to bars, word and percent: 3 gives "Fair" and 60%.
SignalReading ReadSignal(std::int64_t level) {
    static const char* const kWords[] = {"No Signal", "Very Poor", "Poor",
                                         "Fair",      "Good",      "Excellent"};
    if (level < 0 || level > 5) {
        return {};
    }
    const int bars = static_cast<int>(level);
    return {bars, kWords[bars], bars * 100 / 5};
}

// Only 1, 2 and 3 have names; any other value, negative ones included, gives "NA".
const char* NetworkTypeText(std::int64_t type) {
    switch (type) {
        case 1:
            return "GSM";
        case 2:
            return "UMTS";
        case 3:
            return "LTE";
        default:
            return "NA";
    }
}

// States without a text give null, which callers must check before showing.
const char* ProgressText(unsigned state) {
    switch (state) {
        case RASCS_OpenPort:
            return "Opening port";
        case RASCS_PortOpened:
            return "Port opened";
        case RASCS_ConnectDevice:
            return "Connecting";
        case RASCS_DeviceConnected:
            return "Device connected";
        case RASCS_AllDevicesConnected:
            return "Link established";
        case RASCS_Authenticate:
            return "Authenticating";
        case RASCS_AuthNotify:
            return "Authenticated";
        case RASCS_AuthRetry:
        case RASCS_RetryAuthentication:
            return "Retry authentication";
        case RASCS_AuthLinkSpeed:
            return "Link-speed calculation starting";
        case RASCS_AuthAck:
            return "Authentication acknowledged.";
        case RASCS_Authenticated:
            return "Authenticated";
        default:
            return nullptr;
    }
}

std::string ShownModemText(int code, const std::optional<std::string>& text, char mark) {
    // The display rule runs before quotes are stripped and the text is trimmed.
    return Unquoted(code, DisplayText(text.value_or(""), mark));
}

std::string ModemTextValue(int code, const std::optional<std::string>& text) {
    // Converted to UTF-8 only, without the display rule, then unquoted and trimmed like the shown
    // text.
    return Unquoted(code, AsUtf8(text.value_or("")));
}
