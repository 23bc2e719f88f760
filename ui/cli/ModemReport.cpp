/*
 * Keeps the console's running picture of the modem. Follow routes each loop message to a helper:
 * statistics ticks, other modem events, and dial states. The helper updates the report's fields in
 * place, and messages of any other kind leave the report as it was. Sent texts are stored in the
 * texts map under their event code, and Text reads them back. Complete judges from those fields
 * alone whether "status" may print, so it reflects only the messages followed so far.
 */
#include "ui/cli/ModemReport.h"

#include <cctype>

#include "dialup/RasApi.h"
#include "modem/ModemEvents.h"
#include "ui/ModemTexts.h"

// Linear search of kIdentityFields. It returns null for any code not in the table (for example
// MODEM_EVENT_ICCID), and the wording code relies on this to tell identity lines from the rest.
const IdentityField* FindIdentityField(int code) {
    for (const IdentityField& field : kIdentityFields) {
        if (field.code == code) {
            return &field;
        }
    }
    return nullptr;
}

std::optional<std::string> StepText(unsigned state) {
    const char* words = ProgressText(state);
    // ProgressText has no words for some RAS states; those steps get no text, and the console then
    // shows no step.
    if (words == nullptr) {
        return std::nullopt;
    }
    std::string text = words;
    // Lowers only the first character so the words fit mid-sentence: "Opening port" becomes
    // "opening port".
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

namespace {

// Figures are copied on every tick. figuresSeen then records whether they describe a live
// connection, which Complete waits for when connecting.
void FollowStatistics(ModemReport& report, const ConnectionStatistics& statistics) {
    report.durationSeconds = statistics.durationSeconds;
    report.sendSpeed = statistics.sendSpeed;
    report.recvSpeed = statistics.recvSpeed;
    report.bytesReceived = statistics.bytesReceived;
    report.bytesSent = statistics.bytesSent;
    // A tick of the monitor that was under way when the connection ended is no figure of it.
    report.figuresSeen = report.link == LinkState::Connected;
}

void FollowModemEvent(ModemReport& report, int code, std::int64_t value,
                      const std::optional<std::string>& text) {
    // Set for every modem event, including codes the switch below ignores.
    report.heard = true;
    switch (code) {
        case MODEM_EVENT_NETWORK_TYPE:
            report.networkType = value;
            break;
        case MODEM_EVENT_SIGNAL_LEVEL:
            report.signalLevel = value;
            break;
        case MODEM_EVENT_PASSWORD:
            // Only whether a non-empty password came is kept, never the text, so no output can
            // show it.
            report.passwordSet = text && !text->empty();
            break;
        case MODEM_EVENT_APN_NOT_FOUND:
            report.apnNotFound = true;
            break;
        case MODEM_EVENT_NO_SIM:
            report.sim = SimState::Missing;
            break;
        case MODEM_EVENT_CODE_ATTEMPTS:
            // The value arrives as int64. Anything outside 0 to INT32_MAX (for example -1) becomes
            // "no count" rather than a truncated number.
            report.codeAttempts =
                value >= 0 && value <= INT32_MAX ? std::optional<int>(value) : std::nullopt;
            break;
        case MODEM_EVENT_PIN_REQUIRED:
            report.sim = SimState::PinRequired;
            break;
        case MODEM_EVENT_PUK_REQUIRED:
            report.sim = SimState::PukRequired;
            break;
        case MODEM_EVENT_RADIO_OFF:
            report.radioOff = true;
            break;
        case MODEM_EVENT_ICCID:
            // The module is asked for it once the SIM has answered ready.
            report.sim = SimState::Ready;
            // A count of attempts belongs to a PIN or PUK request, which a ready SIM has ended.
            report.codeAttempts.reset();
            report.texts[code] = text.value_or("");
            break;
        case MODEM_EVENT_APN:
            // A found APN overrides an earlier not-found, so the status and Complete follow the
            // latest report.
            report.apnNotFound = false;
            report.texts[code] = text.value_or("");
            break;
        default:
            // Other events keep a text only when their form is SentText, so numeric events add no
            // empty entries to texts.
            if (GetModemEventForm(code) == ModemEventForm::SentText) {
                report.texts[code] = text.value_or("");
            }
            break;
    }
}

void FollowDial(ModemReport& report, unsigned state, unsigned error) {
    // A non-zero error wins over the state: the link is marked failed whatever state came with it.
    if (error != 0) {
        report.link = LinkState::Failed;
        report.linkError = error;
        report.figuresSeen = false;
    } else if (state == RASCS_Connected) {
        report.link = LinkState::Connected;
        // A new connection starts from zero, so totals of an earlier connection are never shown as
        // its own.
        report.durationSeconds = report.bytesReceived = report.bytesSent = 0;
        report.recvSpeed = report.sendSpeed = 0;
        report.figuresSeen = false;
    } else if (state == RASCS_Disconnected) {
        report.link = LinkState::Disconnected;
        // Speeds are zeroed, but duration and byte totals stay, so the status still shows what the
        // ended connection did.
        report.recvSpeed = report.sendSpeed = 0;
        report.figuresSeen = false;
    } else {
        report.link = LinkState::Connecting;
        report.linkStep = state;
        // The old error and reason are cleared so a retry in progress does not report the previous
        // failure.
        report.linkError = 0;
        report.linkReason.clear();
    }
}

}  // namespace

void ModemReport::Follow(const WindowMessage& message) {
    // Statistics also come as WM_MODEM_EVENT, so this test must come before the general one.
    if (message.message == WM_MODEM_EVENT && message.code == MODEM_EVENT_STATISTICS) {
        FollowStatistics(*this, message.statistics);
    } else if (message.message == WM_MODEM_EVENT) {
        FollowModemEvent(*this, message.code, message.value, message.text);
    } else if (message.message == WM_RASDIAL_EVENT) {
        FollowDial(*this, static_cast<unsigned>(message.code),
                   static_cast<unsigned>(message.value));
    }
}

std::optional<std::string> ModemReport::Text(int code) const {
    const auto it = texts.find(code);
    return it == texts.end() ? std::nullopt : std::optional(it->second);
}

bool ModemReport::Complete(bool connect) const {
    // A SIM that stops all progress, or radio off, ends the wait at once, whatever else is still
    // unknown.
    if (sim == SimState::Missing || sim == SimState::PinRequired || sim == SimState::PukRequired ||
        radioOff) {
        return true;
    }
    // Otherwise keep waiting until a ready SIM, a network type and a signal level have all come.
    if (sim != SimState::Ready || !networkType || !signalLevel) {
        return false;
    }
    if (*networkType == 0) {
        return true;  // no network: neither an APN search nor a dial can get anywhere
    }
    // Wait until either the APN text or the not-found event has come.
    if (!Text(MODEM_EVENT_APN) && !apnNotFound) {
        return false;
    }
    // Without connect, or with no APN to dial with, nothing more will come.
    if (!connect || apnNotFound) {
        return true;
    }
    // Example: ready SIM, network 2, APN present, connect true. While Connecting the result is
    // false; once Connected but before any tick it is still false; after the first statistics tick
    // it is true.
    return link == LinkState::Failed || (link == LinkState::Connected && figuresSeen);
}
