/*
 * Turns a loop message into the flat line of the Events form. Device changes and RAS dial states
 * print by their constant names. A modem event prints its name, then, by the event's form, its
 * posted value, its sent text, or one line per statistics figure. RAS states and modem events
 * without a name fall back to their number.
 */
#include "ui/cli/EventLine.h"

#include "base/Utf8.h"
#include "dialup/RasApi.h"
#include "modem/ModemEvents.h"

namespace {

// Maps each RAS connection state to its constant's name; any other state gives null, which the
// caller prints as a number.
const char* RasStateName(int state) {
    switch (state) {
        case RASCS_OpenPort:
            return "RASCS_OpenPort";
        case RASCS_PortOpened:
            return "RASCS_PortOpened";
        case RASCS_ConnectDevice:
            return "RASCS_ConnectDevice";
        case RASCS_DeviceConnected:
            return "RASCS_DeviceConnected";
        case RASCS_AllDevicesConnected:
            return "RASCS_AllDevicesConnected";
        case RASCS_Authenticate:
            return "RASCS_Authenticate";
        case RASCS_AuthNotify:
            return "RASCS_AuthNotify";
        case RASCS_AuthRetry:
            return "RASCS_AuthRetry";
        case RASCS_AuthLinkSpeed:
            return "RASCS_AuthLinkSpeed";
        case RASCS_AuthAck:
            return "RASCS_AuthAck";
        case RASCS_Authenticated:
            return "RASCS_Authenticated";
        case RASCS_Projected:
            return "RASCS_Projected";
        case RASCS_Connected:
            return "RASCS_Connected";
        case RASCS_Disconnected:
            return "RASCS_Disconnected";
        default:
            return nullptr;
    }
}

}  // namespace

std::string FormatEventLine(const WindowMessage& message) {
    if (message.message == WM_DEVICECHANGE) {
        // Any code other than arrival prints as a removal.
        return std::string("WM_DEVICECHANGE ") + (message.code == DBT_DEVICEARRIVAL
                                                      ? "DBT_DEVICEARRIVAL"
                                                      : "DBT_DEVICEREMOVECOMPLETE");
    }
    if (message.message == WM_RASDIAL_EVENT) {
        const char* state = RasStateName(message.code);
        return std::string("WM_RASDIAL_EVENT ") + (state ? state : std::to_string(message.code)) +
               " " + std::to_string(static_cast<unsigned>(message.value));
    }
    const char* name = GetModemEventName(message.code);
    // An unnamed code such as 99 prints as "MODEM_EVENT_99".
    std::string line = name ? name : "MODEM_EVENT_" + std::to_string(message.code);
    switch (GetModemEventForm(message.code)) {
        case ModemEventForm::Posted:
            return line + " " + std::to_string(message.value);
        // These lines carry only the figures' names, not the event's name.
        case ModemEventForm::PostedStatistics: {
            // One line per figure.
            std::string lines;
            for (const NamedFigure& figure : NamedFigures(message.statistics)) {
                if (!lines.empty()) {
                    lines += '\n';
                }
                lines.append(figure.name).append(" ").append(std::to_string(figure.value));
            }
            return lines;
        }
        case ModemEventForm::SentText:
            // A sent event with no text, or empty text, prints its name alone.
            if (!message.text || message.text->empty()) {
                return line;
            }
            return line + " " +
                   (message.code == MODEM_EVENT_PASSWORD ? "<hidden>"
                                                         : DisplayText(*message.text, '?'));
        default:
            return line;
    }
}
