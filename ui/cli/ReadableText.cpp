/*
 * Words the report and loop messages for a person. ReadableEventLine must be called after the
 * report has followed the same message, since most lines read their values from the report; SMS
 * and USSD texts come from the message itself. ReadableStatus lays out a fixed block with aligned
 * labels, and ReadableMessages with SmsTimeText formats the inbox. Every module text passes
 * through ShownModemText, DisplayText or DisplayLines with '?' as the mark.
 */
#include "ui/cli/ReadableText.h"

#include <cstdio>

#include "base/Utf8.h"
#include "dialup/RasApi.h"
#include "modem/ModemEvents.h"
#include "ui/ModemTexts.h"
#include "ui/StatisticsText.h"

namespace {

constexpr char kMark = '?';

// The module's text as the console shows it; unknown when the modem has not reported it.
std::string Shown(const ModemReport& report, int code, const char* unknown = "unknown") {
    // A text that was never reported yields the unknown word, not an empty string.
    const auto text = report.Text(code);
    return text ? ShownModemText(code, text, kMark) : unknown;
}

// A text that may be empty: "none" then.
std::string ShownOrNone(const ModemReport& report, int code) {
    // Separates reported-but-empty ("none") from never reported ("unknown").
    const std::string shown = Shown(report, code);
    return shown.empty() ? "none" : shown;
}

std::string SignalText(std::int64_t level) {
    // ReadSignal turns the raw level into bars, a word and a percent, as in "4 of 5 bars (Good, 80
    // %)".
    const SignalReading signal = ReadSignal(level);
    return std::to_string(signal.bars) + " of 5 bars (" + signal.word + ", " +
           std::to_string(signal.percent) + " %)";
}

std::string AttemptsText(const ModemReport& report) {
    // Without a count the SIM line ends with no parenthesis.
    if (!report.codeAttempts) {
        return {};
    }
    // Singular for one: "PIN required (1 attempt left)".
    return " (" + std::to_string(*report.codeAttempts) +
           (*report.codeAttempts == 1 ? " attempt" : " attempts") + " left)";
}

std::string SimText(const ModemReport& report) {
    switch (report.sim) {
        case SimState::Ready:
            return "ready";
        case SimState::PinRequired:
            return "PIN required" + AttemptsText(report);
        case SimState::PukRequired:
            return "PUK required" + AttemptsText(report);
        case SimState::Missing:
            return "missing";
        case SimState::Unknown:
            break;
    }
    return "unknown";
}

// "LTE on Telekom.de", "LTE", "Telekom.de"; "no service" without a network.
std::string NetworkText(const ModemReport& report) {
    // Radio off takes precedence over any network data still held in the report.
    if (report.radioOff) {
        return "radio off";
    }
    if (report.networkType && *report.networkType == 0) {
        return "no service";
    }
    // An empty unknown word, so a missing operator adds nothing rather than "unknown".
    const std::string shown = Shown(report, MODEM_EVENT_OPERATOR, "");
    // Before a network type arrives, the operator alone stands for the network.
    if (!report.networkType) {
        return shown.empty() ? "unknown" : shown;
    }
    const std::string technology = NetworkTypeText(*report.networkType);
    return shown.empty() ? technology : technology + " on " + shown;
}

std::string TechnologyText(const ModemReport& report) {
    if (report.radioOff) {
        return "none (radio off)";
    }
    if (!report.networkType) {
        return "unknown";
    }
    return *report.networkType == 0 ? "none (no service)" : NetworkTypeText(*report.networkType);
}

std::string LinkText(const ModemReport& report) {
    switch (report.link) {
        case LinkState::Connecting: {
            // A step without words falls back to plain "connecting".
            const auto step = StepText(report.linkStep);
            return step ? "connecting (" + *step + ")" : "connecting";
        }
        case LinkState::Connected:
            return "connected";
        case LinkState::Failed:
            // Only the error number is shown here; linkReason is not used.
            return "failed (error " + std::to_string(report.linkError) + ")";
        case LinkState::Disconnected:
            break;
    }
    return "disconnected";
}

std::string FiguresText(const ModemReport& report) {
    // A byte count that FormatMegabytes cannot word shows as "?".
    return FormatDuration(report.durationSeconds) + ", received " +
           FormatMegabytes(report.bytesReceived).value_or("?") + " (" +
           FormatSpeed(report.recvSpeed) + "), sent " +
           FormatMegabytes(report.bytesSent).value_or("?") + " (" + FormatSpeed(report.sendSpeed) +
           ")";
}

std::optional<std::string> ModemEventLine(int code, const ModemReport& report) {
    // Identity codes come from the shared table, so the lines and the status use the same labels.
    if (const IdentityField* field = FindIdentityField(code)) {
        return std::string(field->label) + ": " + Shown(report, code);
    }
    switch (code) {
        case MODEM_EVENT_ICCID:
            return "SIM: ready (ICCID " + Shown(report, code) + ")";
        case MODEM_EVENT_NO_SIM:
        case MODEM_EVENT_PIN_REQUIRED:
        case MODEM_EVENT_PUK_REQUIRED:
            return "SIM: " + SimText(report);
        case MODEM_EVENT_RADIO_OFF:
            return "Radio: off";
        case MODEM_EVENT_OPERATOR:
        case MODEM_EVENT_NETWORK_TYPE:
            return "Network: " + NetworkText(report);
        case MODEM_EVENT_SIGNAL_LEVEL:
            // Relies on the report having followed this message, which sets signalLevel.
            return "Signal: " + SignalText(*report.signalLevel);
        case MODEM_EVENT_APN:
            return "APN: " + ShownOrNone(report, code);
        case MODEM_EVENT_USER_NAME:
            return "User name: " + ShownOrNone(report, code);
        case MODEM_EVENT_PASSWORD:
            return std::string("Password: ") + (report.passwordSet ? "set" : "none");
        case MODEM_EVENT_APN_NOT_FOUND:
            return "APN: none of the known APNs for this network works";
        case MODEM_EVENT_STATISTICS:
            // Each tick of the connection monitor.
            return "Connected " + FiguresText(report);
        // Codes with no line of their own, such as the attempts left, which the SIM line already
        // carries.
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<std::string> ReadableEventLine(const WindowMessage& message,
                                             const ModemReport& report) {
    if (message.message == WM_DEVICECHANGE) {
        // Any device change other than an arrival reads as removed.
        return message.code == DBT_DEVICEARRIVAL ? "Modem: plugged in" : "Modem: removed";
    }
    if (message.message == WM_RASDIAL_EVENT) {
        // Settled states are worded from the report, including the failure's error number.
        if (report.link != LinkState::Connecting) {
            return "Connection: " + LinkText(report);
        }
        // A step without words of its own has no line.
        const auto step = StepText(report.linkStep);
        return step ? std::optional("Connection: " + *step) : std::nullopt;
    }
    if (message.message == WM_MODEM_EVENT) {
        // Worded once for the message-borne texts below; unlike report texts, these are taken from
        // the message itself.
        const std::string text = DisplayText(message.text.value_or(""), '?');
        switch (message.code) {
            case MODEM_EVENT_MESSAGES:
                // The count comes in the message's value, not in its text.
                return "Messages: " + std::to_string(message.value);
            case MODEM_EVENT_NEW_MESSAGE:
                return "New message: " + text;
            case MODEM_EVENT_USSD_ANSWER:
                return "USSD: " + text;
            case MODEM_EVENT_USSD_QUESTION:
                return "USSD (the network waits for a reply): " + text;
            case MODEM_EVENT_USSD_FAILED:
                return "USSD: no answer (" + text + ")";
            default:
                return ModemEventLine(message.code, report);
        }
    }
    return std::nullopt;
}

std::string ReadableStatus(const ModemReport& report) {
    std::string block;
    const auto heading = [&](const char* name) { block += std::string(name) + "\n"; };
    const auto value = [&](const std::string& label, const std::string& text) {
        // Pads labels to 13 characters so the values line up. Example: "ICCID" (5 characters) gets
        // 8 spaces after the colon; longer labels get one.
        block += "  " + label + ":" + std::string(label.size() < 13 ? 13 - label.size() : 1, ' ') +
                 text + "\n";
    };
    heading("Modem");
    // Only the first kStatusIdentityFields entries (4) are listed, so Hardware is left out of the
    // status.
    for (int i = 0; i < kStatusIdentityFields; ++i) {
        value(kIdentityFields[i].label, Shown(report, kIdentityFields[i].code));
    }
    value("Port", report.port.empty() ? "unknown" : DisplayText(report.port, kMark));
    heading("SIM");
    value("State", SimText(report));
    value("ICCID", Shown(report, MODEM_EVENT_ICCID));
    heading("Network");
    value("Operator", Shown(report, MODEM_EVENT_OPERATOR));
    value("Technology", TechnologyText(report));
    value("Signal", report.signalLevel ? SignalText(*report.signalLevel) : "unknown");
    heading("Connection");
    value("State", LinkText(report));
    // A not-found APN is shown even if an older APN text is still stored.
    value("APN", report.apnNotFound ? "none found" : Shown(report, MODEM_EVENT_APN));
    value("Duration", FormatDuration(report.durationSeconds));
    value("Received", FormatMegabytes(report.bytesReceived).value_or("?"));
    value("Sent", FormatMegabytes(report.bytesSent).value_or("?"));
    return block;
}

std::string SmsTimeText(const SmsTime& time) {
    // The sign is written separately from the absolute offset. Example: -90 minutes becomes
    // "-01:30".
    const int zone = time.zoneMinutes < 0 ? -time.zoneMinutes : time.zoneMinutes;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", time.year,
                  time.month, time.day, time.hour, time.minute, time.second,
                  time.zoneMinutes < 0 ? '-' : '+', zone / 60, zone % 60);
    return text;
}

std::string ReadableMessages(const std::vector<InboxMessage>& inbox) {
    std::string text;
    for (const InboxMessage& message : inbox) {
        text += "From: " + DisplayText(message.sender, '?') + "\n";
        text += "Time: " + SmsTimeText(message.time) + "\n";
        // Whole messages get no parts line; only waiting or incomplete ones do.
        if (message.parts != InboxMessage::Parts::Whole) {
            text += message.parts == InboxMessage::Parts::Waiting
                        ? "Parts: some still to come\n"
                        : "Parts: incomplete (the rest never came)\n";
        }
        // The text goes through DisplayLines with a two-space indent and '?' as the mark.
        text += DisplayLines(message.text, "  ", '?') + "\n";
    }
    return text;
}
