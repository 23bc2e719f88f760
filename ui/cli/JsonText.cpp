/*
 * Builds the JSON lines qp715-cli prints: an object per event and a status object, each led by a
 * UTC time stamp. An event's object is built from the ModemReport the caller has already updated
 * with that message, not from the message's own data, so the line shows the modem's state after
 * the event. Messages that tell nothing on their own give no line. Events and the status share the
 * helpers for sim, network, signal and connection, so both use the same keys. Each object is
 * written on a single line, with non-ASCII characters escaped.
 */
#include "ui/cli/JsonText.h"

#include <iomanip>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/Utf8.h"
#include "dialup/RasApi.h"
#include "modem/ModemEvents.h"
#include "ui/ModemTexts.h"

using json = nlohmann::ordered_json;

namespace {

// The text of the event, or null when the modem has not reported it.
json TextOf(const ModemReport& report, int code) {
    const auto text = report.Text(code);
    // The report's raw text goes through ModemTextValue with its event code.
    return text ? json(ModemTextValue(code, text)) : json(nullptr);
}

// The connection's figures as "statistics" and the status carry them.
void AddFigures(json& object, const ModemReport& report) {
    object["duration"] = report.durationSeconds;
    object["received"] = report.bytesReceived;
    object["sent"] = report.bytesSent;
}

// An unknown SIM state gives null.
json SimStateName(const ModemReport& report) {
    switch (report.sim) {
        case SimState::Ready:
            return "ready";
        case SimState::PinRequired:
            return "pin-required";
        case SimState::PukRequired:
            return "puk-required";
        case SimState::Missing:
            return "missing";
        case SimState::Unknown:
            break;
    }
    return nullptr;
}

json Sim(const ModemReport& report) {
    json sim = {{"state", SimStateName(report)}, {"iccid", TextOf(report, MODEM_EVENT_ICCID)}};
    // Null when the report has no count of code attempts.
    sim["attempts"] = report.codeAttempts ? json(*report.codeAttempts) : json(nullptr);
    return sim;
}

json Technology(const ModemReport& report) {
    if (!report.networkType) {
        return nullptr;
    }
    // Network type 0 gives "none"; other types go through NetworkTypeText.
    return *report.networkType == 0 ? "none" : NetworkTypeText(*report.networkType);
}

json Network(const ModemReport& report) {
    return {{"radio", report.radioOff ? "off" : "on"},
            {"technology", Technology(report)},
            {"operator", TextOf(report, MODEM_EVENT_OPERATOR)}};
}

json Signal(std::int64_t level) {
    const SignalReading signal = ReadSignal(level);
    return {{"level", signal.bars}, {"quality", signal.word}, {"percent", signal.percent}};
}

// Disconnected gives "disconnected", as does any value outside the other three.
const char* LinkStateName(LinkState state) {
    switch (state) {
        case LinkState::Connecting:
            return "connecting";
        case LinkState::Connected:
            return "connected";
        case LinkState::Failed:
            return "failed";
        case LinkState::Disconnected:
            break;
    }
    return "disconnected";
}

json Link(const ModemReport& report) {
    json link = {{"state", LinkStateName(report.link)}};
    // "step" appears only while connecting; "error" and "reason" only after a failed dial.
    if (report.link == LinkState::Connecting) {
        const auto step = StepText(report.linkStep);
        link["step"] = step ? json(*step) : json(nullptr);
    } else if (report.link == LinkState::Failed) {
        link["error"] = report.linkError;
        link["reason"] = report.linkReason;
    }
    return link;
}

// The object of a modem event, without its time; null for one that tells nothing on its own.
json ModemEventObject(int code, const ModemReport& report) {
    const auto event = [](const char* name) { return json{{"event", name}}; };
    // Identity codes are checked first, so such a code becomes {"event":"modem", <its key>: text}.
    if (const IdentityField* field = FindIdentityField(code)) {
        return {{"event", "modem"}, {field->key, TextOf(report, code)}};
    }
    switch (code) {
        case MODEM_EVENT_ICCID:
        case MODEM_EVENT_NO_SIM:
        case MODEM_EVENT_PIN_REQUIRED:
        case MODEM_EVENT_PUK_REQUIRED: {
            json sim = event("sim");
            sim.update(Sim(report));
            return sim;
        }
        case MODEM_EVENT_RADIO_OFF:
            return {{"event", "radio"}, {"state", "off"}};
        case MODEM_EVENT_OPERATOR:
        case MODEM_EVENT_NETWORK_TYPE: {
            json network = event("network");
            network.update(Network(report));
            return network;
        }
        case MODEM_EVENT_SIGNAL_LEVEL: {
            json signal = event("signal");
            // Relies on the caller having passed this message to the report first, as OnMessage
            // does, so signalLevel holds a value.
            signal.update(Signal(*report.signalLevel));
            return signal;
        }
        case MODEM_EVENT_APN:
            return {{"event", "apn"}, {"apn", TextOf(report, code)}};
        case MODEM_EVENT_USER_NAME:
            return {{"event", "user"}, {"user", TextOf(report, code)}};
        case MODEM_EVENT_PASSWORD:
            // Only whether a password is set is given, never the password.
            return {{"event", "password"}, {"set", report.passwordSet}};
        case MODEM_EVENT_APN_NOT_FOUND:
            return event("apn-not-found");
        case MODEM_EVENT_STATISTICS: {
            // Each tick of the connection monitor.
            json figures = event("statistics");
            AddFigures(figures, report);
            figures["receive_speed"] = report.recvSpeed;
            figures["send_speed"] = report.sendSpeed;
            return figures;
        }
        default:
            return nullptr;
    }
}

json EventObject(const WindowMessage& message, const ModemReport& report) {
    if (message.message == WM_DEVICECHANGE) {
        return {{"event", "device"},
                {"state", message.code == DBT_DEVICEARRIVAL ? "arrived" : "removed"}};
    }
    if (message.message == WM_RASDIAL_EVENT) {
        json link = {{"event", "connection"}};
        link.update(Link(report));
        return link;
    }
    if (message.message == WM_MODEM_EVENT) {
        return ModemEventObject(message.code, report);
    }
    return nullptr;
}

// One line: every character beyond ASCII escaped; text that is no UTF-8 (a RAS error text of
// the system's) replaced rather than refused.
std::string Line(const json& object) {
    // An indent of -1 writes a single line, and ensure_ascii escapes non-ASCII characters.
    return object.dump(-1, ' ', true, json::error_handler_t::replace);
}

}  // namespace

// Formats an ISO 8601 UTC time with milliseconds, rounding down: a time 1500 ms after midnight
// gives "T00:00:01.500Z", and .9996 s shows as .999.
std::string JsonTime(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{floor<milliseconds>(time - day)};
    std::ostringstream text;
    text << std::setfill('0') << std::setw(4) << static_cast<int>(date.year()) << '-'
         << std::setw(2) << static_cast<unsigned>(date.month()) << '-' << std::setw(2)
         << static_cast<unsigned>(date.day()) << 'T' << std::setw(2) << clock.hours().count() << ':'
         << std::setw(2) << clock.minutes().count() << ':' << std::setw(2)
         << clock.seconds().count() << '.' << std::setw(3) << clock.subseconds().count() << 'Z';
    return text.str();
}

std::optional<std::string> JsonEventLine(const WindowMessage& message, const ModemReport& report,
                                         std::chrono::system_clock::time_point time) {
    const json event = EventObject(message, report);
    if (event.is_null()) {
        return std::nullopt;
    }
    // ordered_json keeps insertion order, so "time" comes first and update appends the event's
    // keys after it.
    json line = {{"time", JsonTime(time)}};
    line.update(event);
    return Line(line);
}

std::string JsonStatus(const ModemReport& report, const std::optional<std::string>& failure,
                       std::chrono::system_clock::time_point time) {
    json status = {{"time", JsonTime(time)}};
    if (failure) {
        // On failure every section is null and "error" holds the reason, so the keys match those
        // of a successful status.
        for (const char* section : {"modem", "sim", "network", "signal", "connection"}) {
            status[section] = nullptr;
        }
        status["error"] = *failure;
        return Line(status);
    }
    json modem = json::object();
    // Only the first kStatusIdentityFields identity fields go into the status.
    for (int i = 0; i < kStatusIdentityFields; ++i) {
        modem[kIdentityFields[i].key] = TextOf(report, kIdentityFields[i].code);
    }
    modem["port"] = report.port.empty() ? json(nullptr) : json(AsUtf8(report.port));
    status["modem"] = modem;
    status["sim"] = Sim(report);
    status["network"] = Network(report);
    status["signal"] = report.signalLevel ? Signal(*report.signalLevel) : json(nullptr);
    json link = Link(report);
    link["apn"] = TextOf(report, MODEM_EVENT_APN);
    AddFigures(link, report);
    status["connection"] = link;
    // Null on success, so "error" is present in every status.
    status["error"] = nullptr;
    return Line(status);
}
