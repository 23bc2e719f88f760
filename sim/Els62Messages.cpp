// The module's short message commands (3GPP TS 27.005 in PDU mode, messages on the SIM) and
// USSD (3GPP TS 27.007 +CUSD), over what the scenario's network sends.

#include <chrono>

#include "sim/Els62Module.h"
#include "sim/Els62Text.h"
#include "sim/SmsEncoder.h"

namespace sim {
namespace {

// The stamp of a message the scenario gives no time: now, in UTC.
SmsStamp Now() {
    using namespace std::chrono;
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date(day);
    const hh_mm_ss time(now - day);
    return {static_cast<int>(date.year()),
            static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(time.hours().count()),
            static_cast<int>(time.minutes().count()),
            static_cast<int>(time.seconds().count()),
            0};
}

// The storage the module offers for messages: the SIM's.
const std::string kStorage = "\"SM\"";

}  // namespace

std::string CEls62Module::Deliver(const ScenarioSms& sms) {
    const auto reference = static_cast<std::uint8_t>(m_sim.nextReference++);
    std::string reports;
    for (const std::string& pdu :
         EncodeSmsDeliver(sms.sender, sms.text, sms.stamp.value_or(Now()), reference)) {
        int place = 1;
        while (m_sim.messages.count(place) != 0) {
            ++place;
        }
        if (place > kSmsPlaces) {
            break;  // the SIM is full: the network keeps the rest
        }
        m_sim.messages[place] = {pdu, false};
        if ((m_cnmiMode == 1 || m_cnmiMode == 2) && m_cnmiMt == 1) {
            reports += Line("+CMTI: " + kStorage + "," + std::to_string(place));
        }
    }
    return AtReports(reports);
}

std::string CEls62Module::SmsEntry(const SimCardState::Sms& sms) {
    // The length counts the octets after the service centre's address.
    const std::size_t centre = std::stoul(sms.pdu.substr(0, 2), nullptr, 16) + 1;
    return std::string(sms.read ? "1" : "0") + ",," + std::to_string(sms.pdu.size() / 2 - centre) +
           "\r\n" + sms.pdu;
}

CEls62Module::Answer CEls62Module::CmsError(const Session& session, int code,
                                            const char* text) const {
    Answer answer = Answer::Ending(Result::Error);
    answer.error =
        "+CMS ERROR: " + (session.settings.cmee == 2 ? std::string(text) : std::to_string(code));
    return answer;
}

std::optional<CEls62Module::Answer> CEls62Module::SimNotReady(const Session& session,
                                                              bool cms) const {
    if (SimUnlocked()) {
        return std::nullopt;
    }
    struct Code {
        int cme;
        int cms;
        const char* text;
    };
    const Code code = m_scenario.sim == SimCard::Absent ? Code{10, 310, "SIM not inserted"}
                      : PukWanted()                     ? Code{12, 316, "SIM PUK required"}
                                                        : Code{11, 311, "SIM PIN required"};
    return cms ? CmsError(session, code.cms, code.text) : Error(session, code.cme, code.text);
}

std::optional<CEls62Module::Answer> CEls62Module::MessageCommand(Session& session,
                                                                 const std::string& line,
                                                                 const std::string& upper) {
    const auto args = Arguments(line);
    const auto info = [](const std::string& text) { return Answer::Text(Line(text)); };
    if (upper == "AT+CMGF?") {
        return info("+CMGF: 0");
    }
    if (StartsWith(upper, "AT+CMGF=")) {
        // Text mode is the module's too, but not the simulator's.
        return args.size() == 1 && args[0] == "0"
                   ? Answer{}
                   : CmsError(session, 303, "operation not supported");
    }
    if (upper == "AT+CSCS?") {
        return info(std::string("+CSCS: \"") + (session.ucs2 ? "UCS2" : "GSM") + "\"");
    }
    if (StartsWith(upper, "AT+CSCS=")) {
        const std::string set = args.size() == 1 ? Upper(args[0]) : "";
        if (set != "GSM" && set != "UCS2") {
            return Error(session, 4, "operation not supported");
        }
        session.ucs2 = set == "UCS2";
        return Answer{};
    }
    if (upper == "AT+CNMI?") {
        return info("+CNMI: " + std::to_string(m_cnmiMode) + "," + std::to_string(m_cnmiMt) +
                    ",0,0,1");
    }
    if (StartsWith(upper, "AT+CNMI=")) {
        const int mode = args.empty() ? -1 : ToInt(args[0]);
        const int mt = args.size() > 1 ? ToInt(args[1]) : 0;
        if (mode < 0 || mode > 2 || mt < 0 || mt > 1) {
            return CmsError(session, 303, "operation not supported");
        }
        m_cnmiMode = mode;
        m_cnmiMt = mt;
        return Answer{};
    }
    if (StartsWith(upper, "AT+CUSD")) {
        if (upper == "AT+CUSD?") {
            return info("+CUSD: 1");
        }
        return Ussd(session, args);
    }
    const bool stored = StartsWith(upper, "AT+CPMS") || StartsWith(upper, "AT+CMGL") ||
                        StartsWith(upper, "AT+CMGR") || StartsWith(upper, "AT+CMGD");
    if (!stored) {
        return std::nullopt;
    }
    if (auto error = SimNotReady(session, true)) {
        return error;
    }
    const std::string used = std::to_string(m_sim.messages.size());
    const std::string places = used + "," + std::to_string(kSmsPlaces);
    if (upper == "AT+CPMS?") {
        return info("+CPMS: " + kStorage + "," + places + "," + kStorage + "," + places + "," +
                    kStorage + "," + places);
    }
    if (StartsWith(upper, "AT+CPMS=")) {
        for (const std::string& storage : args) {
            if (Upper(storage) != "SM") {
                return CmsError(session, 302, "operation not allowed");
            }
        }
        return info("+CPMS: " + places + "," + places + "," + places);
    }
    if (StartsWith(upper, "AT+CMGL")) {
        // 0 unread, 1 read, 4 all; unread ones are read once listed.
        const int stat = args.empty() ? 0 : ToInt(args[0]);
        if (stat != 0 && stat != 1 && stat != 4) {
            return CmsError(session, 303, "operation not supported");
        }
        std::string list;
        for (auto& [place, sms] : m_sim.messages) {
            if (stat == 4 || stat == (sms.read ? 1 : 0)) {
                list += (list.empty() ? "" : "\r\n") + std::string("+CMGL: ") +
                        std::to_string(place) + "," + SmsEntry(sms);
                sms.read = true;
            }
        }
        return list.empty() ? Answer{} : info(list);
    }
    const int place = args.empty() ? -1 : ToInt(args[0]);
    if (place < 1 || place > kSmsPlaces) {
        return CmsError(session, 321, "invalid memory index");
    }
    if (StartsWith(upper, "AT+CMGR=")) {
        const auto found = m_sim.messages.find(place);
        if (found == m_sim.messages.end()) {
            return Answer{};  // an empty place: nothing to show
        }
        const Answer answer = info("+CMGR: " + SmsEntry(found->second));
        found->second.read = true;
        return answer;
    }
    if (StartsWith(upper, "AT+CMGD=")) {
        // With a flag of 4 every message goes; an empty place is no error.
        if (args.size() > 1 && ToInt(args[1]) == 4) {
            m_sim.messages.clear();
        } else {
            m_sim.messages.erase(place);
        }
        return Answer{};
    }
    return CmsError(session, 303, "operation not supported");
}

std::string CEls62Module::UssdText(const Session& session, const std::string& text) const {
    // A text the default alphabet holds goes with data coding scheme 15, in the character set
    // of AT+CSCS; any other in UCS-2 (scheme 72), as hexadecimal digits.
    const auto gsm = ToGsmAlphabet(text);
    if (gsm && !session.ucs2) {
        return "\"" + *gsm + "\",15";
    }
    // Appended piece by piece: mingw's g++ 12 takes the string sum for an overlapping copy.
    std::string quoted = "\"";
    quoted.append(ToUcs2Hex(text)).append("\",").append(gsm ? "15" : "72");
    return quoted;
}

// A reply within a session the network keeps open is looked up as a code is.
CEls62Module::Answer CEls62Module::Ussd(Session& session, const std::vector<std::string>& args) {
    const int mode = args.empty() ? -1 : ToInt(args[0]);
    if (mode < 0 || mode > 2 || args.size() > 3) {
        return Error(session, 4, "operation not supported");
    }
    if (mode == 2 || args.size() < 2) {
        return {};  // the session cancelled, or only whether answers are shown
    }
    if (auto error = SimNotReady(session, false)) {
        return *error;
    }
    if (RegistrationStat() != 1) {
        return Error(session, 30, "no network service");
    }
    const auto known = m_scenario.ussd.find(args[1]);
    Answer answer;
    if (known == m_scenario.ussd.end()) {
        answer.later.push_back({0, Line("+CUSD: 4")});
        return answer;
    }
    const UssdBehaviour& behaviour = known->second;
    switch (behaviour.kind) {
        case UssdBehaviour::Kind::Error:
            return Error(session, 4, "operation not supported");
        case UssdBehaviour::Kind::Silent:
            break;
        case UssdBehaviour::Kind::Answer:
        case UssdBehaviour::Kind::Ask: {
            const bool ask = behaviour.kind == UssdBehaviour::Kind::Ask;
            answer.later.push_back(
                {behaviour.delayMs, Line(std::string("+CUSD: ") + (ask ? "1," : "0,") +
                                         UssdText(session, behaviour.text))});
            break;
        }
    }
    return answer;
}

}  // namespace sim
