#include "sim/Els62Module.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace sim {
namespace {

constexpr const char* kOk = "\r\nOK\r\n";

std::string Line(const std::string& text) {
    return "\r\n" + text + "\r\n";
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Splits the arguments of "AT+X=a,b,c" at commas outside quotes, quotes removed.
std::vector<std::string> Arguments(const std::string& line) {
    std::vector<std::string> args;
    const auto equals = line.find('=');
    if (equals == std::string::npos) {
        return args;
    }
    std::string current;
    bool quoted = false;
    for (std::size_t i = equals + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            args.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    args.push_back(current);
    return args;
}

int ToInt(const std::string& text, int fallback = -1) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        return used == text.size() ? value : fallback;
    } catch (...) {
        return fallback;
    }
}

// Signal value of the +CSQ scale (0 to 31, 99 unknown) and the ^SIND rssi indicator (0 to 5).
int LevelOfCsq(int csq) {
    if (csq == 99)
        return 99;
    if (csq >= 26)
        return 5;
    if (csq >= 20)
        return 4;
    if (csq >= 14)
        return 3;
    if (csq >= 8)
        return 2;
    if (csq >= 2)
        return 1;
    return 0;
}

}  // namespace

CEls62Module::CEls62Module(const Scenario& scenario)
    : CEls62Module(scenario, SimCardState{scenario.pin, scenario.pinAttempts, kPukAttempts}) {}

CEls62Module::CEls62Module(const Scenario& scenario, SimCardState sim)
    : m_scenario(scenario),
      m_sim(std::move(sim)),
      m_bRadioOn(scenario.radioOn),
      m_tech(scenario.tech),
      m_signalDbm(scenario.signalDbm) {
    m_sessions[kDataPort].echo = true;
}

bool CEls62Module::SimUnlocked() const {
    return m_scenario.sim == SimCard::Ready ||
           (m_scenario.sim == SimCard::PinNeeded && m_bPinEntered);
}

std::string CEls62Module::SimWaitsFor() const {
    if (SimUnlocked()) {
        return "READY";
    }
    return PukWanted() ? "SIM PUK" : "SIM PIN";
}

std::string CEls62Module::EnterCode(Session& session, const std::vector<std::string>& args,
                                    std::string* reports) {
    if (SimUnlocked()) {
        return Error(session, 3, "operation not allowed");
    }
    if (m_sim.pinAttemptsLeft > 0) {
        if (args.size() != 1 || args[0] != m_sim.pin) {
            --m_sim.pinAttemptsLeft;
            return Error(session, 16, "incorrect password");
        }
    } else {
        // Blocked: the PUK and a new PIN, while the PUK's attempts last.
        if (m_sim.pukAttemptsLeft == 0) {
            return Error(session, 13, "SIM failure");
        }
        if (args.size() != 2 || args[0] != m_scenario.puk || args[1].empty()) {
            --m_sim.pukAttemptsLeft;
            return Error(session, 16, "incorrect password");
        }
        m_sim.pin = args[1];
        m_sim.pukAttemptsLeft = kPukAttempts;
    }
    m_sim.pinAttemptsLeft = kPinAttempts;
    *reports = Reports([&] { m_bPinEntered = true; });
    return kOk;
}

int CEls62Module::RegistrationStat() const {
    if (!m_bRadioOn || !SimUnlocked() || m_copsMode == 2) {
        return 0;
    }
    switch (m_tech) {
        case RadioTech::Searching:
            return 2;
        case RadioTech::Limited:
            return 3;
        default:
            return 1;
    }
}

int CEls62Module::Csq() const {
    if (!m_bRadioOn || m_tech == RadioTech::Searching) {
        return 99;
    }
    // The received power of the whole channel lies above the per-cell figures of 3G and 4G.
    const int offset = m_tech == RadioTech::Lte ? 25 : m_tech == RadioTech::Umts ? 10 : 0;
    return std::clamp((m_signalDbm + offset + 113) / 2, 0, 31);
}

int CEls62Module::RssiIndicator() const {
    return LevelOfCsq(Csq());
}

template <typename Change>
std::string CEls62Module::Reports(Change change) {
    const int statBefore = RegistrationStat();
    const int rssiBefore = RssiIndicator();
    change();
    std::string reports;
    const Session& at = m_sessions[kAtPort];
    const int stat = RegistrationStat();
    if (at.cregMode > 0 && stat != statBefore) {
        reports +=
            Line(at.cregMode == 2 && stat == 1 ? "+CREG: 1,\"1A2B\",\"01C2D3E4\"," +
                                                     std::string(m_tech == RadioTech::Lte    ? "7"
                                                                 : m_tech == RadioTech::Umts ? "2"
                                                                                             : "0")
                                               : "+CREG: " + std::to_string(stat));
    }
    if (at.sindRssi && RssiIndicator() != rssiBefore) {
        reports += Line("+CIEV: rssi," + std::to_string(RssiIndicator()));
    }
    return reports;
}

std::string CEls62Module::SetSignal(int dbm) {
    return Reports([&] { m_signalDbm = dbm; });
}

std::string CEls62Module::SetTech(RadioTech tech) {
    return Reports([&] { m_tech = tech; });
}

std::string CEls62Module::SetRadio(bool on) {
    return Reports([&] { m_bRadioOn = on; });
}

bool CEls62Module::InDataMode(int port) const {
    return m_sessions[port].dataMode;
}

std::vector<std::pair<int, std::string>> CEls62Module::DropDataCalls() {
    std::vector<std::pair<int, std::string>> drops;
    for (int port : {kAtPort, kDataPort}) {
        if (m_sessions[port].dataMode) {
            m_sessions[port].dataMode = false;
            drops.emplace_back(port, Line("NO CARRIER"));
        }
    }
    return drops;
}

Response CEls62Module::HandleData(int port, const std::string& bytes) {
    Response response;
    if (bytes.find("+++") != std::string::npos) {
        m_sessions[port].dataMode = false;
        response.pieces.push_back({0, kOk});
    }
    return response;
}

std::string CEls62Module::Error(const Session& session, int code, const char* text) const {
    if (session.cmee == 1) {
        return Line("+CME ERROR: " + std::to_string(code));
    }
    if (session.cmee == 2) {
        return Line(std::string("+CME ERROR: ") + text);
    }
    return Line("ERROR");
}

Response CEls62Module::HandleCommand(int port, const std::string& line) {
    Session& session = m_sessions[port];
    Response response;
    const int latency = m_scenario.latencyMs;
    if (session.echo) {
        response.pieces.push_back({0, line + "\r\n"});
    }
    if (m_scenario.unplugOnCommand && *m_scenario.unplugOnCommand == line) {
        response.unplug = true;
        return response;
    }
    const auto custom = m_scenario.replies.find(line);
    if (custom != m_scenario.replies.end()) {
        std::size_t& turn = m_replyTurn[line];
        response.pieces.push_back(
            {latency, custom->second[std::min(turn, custom->second.size() - 1)]});
        ++turn;
        return response;
    }
    const std::size_t before = response.pieces.size();
    const std::string answer = Dispatch(session, line, Upper(line), response);
    if (!answer.empty()) {
        // Answers that already came in timed pieces (the ping) carry their own latency.
        response.pieces.push_back({response.pieces.size() > before ? 0 : latency, answer});
    }
    return response;
}

std::string CEls62Module::Dispatch(Session& session, const std::string& line,
                                   const std::string& upper, Response& response) {
    if (!StartsWith(upper, "AT")) {
        return Error(session, 100, "unknown");
    }
    const bool simOk = SimUnlocked();
    const auto simError = [&] {
        if (m_scenario.sim == SimCard::Absent) {
            return Error(session, 10, "SIM not inserted");
        }
        return PukWanted() ? Error(session, 12, "SIM PUK required")
                           : Error(session, 11, "SIM PIN required");
    };
    if (upper == "AT") {
        return kOk;
    }
    if (upper == "ATE0" || upper == "ATE" || upper == "ATE1") {
        session.echo = upper == "ATE1";
        return kOk;
    }
    if (StartsWith(upper, "AT+CMEE=")) {
        const int mode = ToInt(upper.substr(8));
        if (mode < 0 || mode > 2) {
            return Error(session, 4, "operation not supported");
        }
        session.cmee = mode;
        return kOk;
    }
    if (upper == "AT+CPIN?") {
        if (m_scenario.sim == SimCard::Absent) {
            return simError();
        }
        return Line("+CPIN: " + SimWaitsFor()) + kOk;
    }
    if (StartsWith(upper, "AT+CPIN=")) {
        if (m_scenario.sim == SimCard::Absent) {
            return simError();
        }
        std::string reports;
        const std::string answer = EnterCode(session, Arguments(line), &reports);
        return answer + reports;
    }
    if (upper == "AT^SPIC") {
        // The attempts left for the code the SIM waits for (the PIN's when it waits for none).
        if (m_scenario.sim == SimCard::Absent) {
            return kOk;
        }
        const int left = PukWanted() ? m_sim.pukAttemptsLeft : m_sim.pinAttemptsLeft;
        return Line("^SPIC: " + std::to_string(left)) + kOk;
    }
    if (upper == "AT+CGMI")
        return Line(m_scenario.manufacturer) + kOk;
    if (upper == "AT+CGMM")
        return Line(m_scenario.model) + kOk;
    if (upper == "AT+CGMR")
        return Line(m_scenario.revision) + kOk;
    if (upper == "AT+GSN" || upper == "AT+CGSN")
        return Line(m_scenario.imei) + kOk;
    if (upper == "AT+CFUN?") {
        return Line(std::string("+CFUN: ") + (m_bRadioOn ? "1" : "4")) + kOk;
    }
    if (StartsWith(upper, "AT+CFUN=")) {
        const int fun = ToInt(upper.substr(8));
        if (fun != 1 && fun != 4) {
            return Error(session, 4, "operation not supported");
        }
        return kOk + Reports([&] { m_bRadioOn = fun == 1; });
    }
    if (StartsWith(upper, "AT+CREG=")) {
        const int mode = ToInt(upper.substr(8));
        if (mode < 0 || mode > 2) {
            return Error(session, 4, "operation not supported");
        }
        session.cregMode = mode;
        return kOk;
    }
    if (upper == "AT+CREG?") {
        return CregQuery(session) + kOk;
    }
    if (StartsWith(upper, "AT+COPS")) {
        return Cops(session, upper);
    }
    if (StartsWith(upper, "AT^SIND=RSSI,")) {
        const int mode = ToInt(upper.substr(13));
        if (mode != 0 && mode != 1) {
            return Error(session, 4, "operation not supported");
        }
        session.sindRssi = mode == 1;
        return Line("^SIND: rssi," + std::to_string(mode) + "," + std::to_string(RssiIndicator())) +
               kOk;
    }
    if (upper == "AT+CSQ") {
        return Line("+CSQ: " + std::to_string(Csq()) + ",99") + kOk;
    }
    if (upper == "AT^SMONI") {
        return Line(CellMonitor()) + kOk;
    }
    if (upper == "AT+CCID" || upper == "AT+CCID?") {
        return simOk ? Line("+CCID: " + m_scenario.iccid) + kOk : simError();
    }
    if (StartsWith(upper, "AT^SCTM=")) {
        return kOk;
    }
    if (StartsWith(upper, "AT+CGDCONT=")) {
        const auto args = Arguments(line);
        const int cid = args.empty() ? -1 : ToInt(args[0]);
        if (cid < 1 || cid > 16) {
            return Error(session, 4, "operation not supported");
        }
        m_contextTypes[cid] = args.size() > 1 ? args[1] : "IP";
        m_contexts[cid] = args.size() > 2 ? args[2] : "";
        return kOk;
    }
    if (upper == "AT+CGDCONT?") {
        std::string lines;
        for (const auto& [cid, apn] : m_contexts) {
            lines += Line("+CGDCONT: " + std::to_string(cid) + ",\"" + m_contextTypes[cid] +
                          "\",\"" + apn + "\",\"0.0.0.0\",0,0");
        }
        return lines + kOk;
    }
    if (StartsWith(upper, "AT^SICS=")) {
        const auto args = Arguments(line);
        if (args.size() != 3 || args[0] != "0") {
            return Error(session, 4, "operation not supported");
        }
        const std::string param = Upper(args[1]);
        if (param == "CONTYPE") {
            m_profile0 = {};
            m_profile0.conType = args[2] == "none" ? "" : args[2];
        } else if (param == "APN") {
            m_profile0.apn = args[2];
        } else if (param == "USER") {
            m_profile0.user = args[2];
        } else if (param == "PASSWD") {
            m_profile0.passwd = args[2];
        } else {
            return Error(session, 4, "operation not supported");
        }
        return kOk;
    }
    if (StartsWith(upper, "AT^SISX=\"PING\"")) {
        return Ping(session, line, response);
    }
    if (upper == "ATD*99#" || upper == "ATD*99***1#") {
        if (RegistrationStat() != 1) {
            return Line("NO CARRIER");
        }
        session.dataMode = true;
        return Line("CONNECT");
    }
    if (upper == "ATH" || upper == "ATH0") {
        return kOk;
    }
    return Error(session, 4, "operation not supported");
}

std::string CEls62Module::Cops(Session& session, const std::string& upper) {
    if (upper == "AT+COPS?") {
        if (RegistrationStat() != 1) {
            return Line("+COPS: " + std::to_string(m_copsMode)) + kOk;
        }
        return Line(OperatorAnswer()) + kOk;
    }
    if (!StartsWith(upper, "AT+COPS=")) {
        return Error(session, 4, "operation not supported");
    }
    if (!SimUnlocked()) {
        return m_scenario.sim == SimCard::Absent ? Error(session, 10, "SIM not inserted")
                                                 : Error(session, 11, "SIM PIN required");
    }
    const auto args = Arguments(upper);
    const int mode = ToInt(args[0]);
    const int format = args.size() > 1 ? ToInt(args[1]) : -1;
    if ((mode != 0 && mode != 2 && mode != 3) || (args.size() > 1 && format != 0 && format != 2)) {
        return Error(session, 4, "operation not supported");
    }
    if (format >= 0) {
        m_copsFormat = format;
    }
    if (mode == 3) {
        return kOk;
    }
    return kOk + Reports([&] { m_copsMode = mode; });
}

std::string CEls62Module::OperatorAnswer() const {
    const std::string act = m_tech == RadioTech::Lte ? "7" : m_tech == RadioTech::Umts ? "2" : "0";
    const std::string oper =
        m_copsFormat == 2 ? m_scenario.mcc + m_scenario.mnc : m_scenario.operatorName;
    return "+COPS: 0," + std::to_string(m_copsFormat) + ",\"" + oper + "\"," + act;
}

std::string CEls62Module::CregQuery(const Session& session) const {
    const int stat = RegistrationStat();
    std::string answer = "+CREG: " + std::to_string(session.cregMode) + "," + std::to_string(stat);
    if (session.cregMode == 2 && stat == 1) {
        answer += ",\"1A2B\",\"01C2D3E4\"," + std::string(m_tech == RadioTech::Lte    ? "7"
                                                          : m_tech == RadioTech::Umts ? "2"
                                                                                      : "0");
    }
    return Line(answer);
}

std::string CEls62Module::CellMonitor() const {
    const std::string& mcc = m_scenario.mcc;
    const std::string& mnc = m_scenario.mnc;
    const std::string dbm = std::to_string(m_signalDbm);
    if (!m_bRadioOn || m_tech == RadioTech::Searching) {
        return "^SMONI: 4G,SEARCH";
    }
    switch (m_tech) {
        case RadioTech::Gsm:
            return "^SMONI: 2G,71," + dbm + "," + mcc + "," + mnc + ",0143,83BA,33,33,3,6,G,NOCONN";
        case RadioTech::Umts:
            return "^SMONI: 3G,10564,296,-7.5," + dbm + "," + mcc + "," + mnc +
                   ",0B8A,1A2B3C4,24,36,,NOCONN";
        case RadioTech::Limited:
            return "^SMONI: 4G,6300,20,10,10,FDD," + mcc + "," + mnc + ",BF75,0345103,350,33," +
                   dbm + ",-7,LIMSRV";
        default:
            return "^SMONI: 4G,6300,20,10,10,FDD," + mcc + "," + mnc + ",BF75,0345103,350,33," +
                   dbm + ",-7,NOCONN";
    }
}

std::string CEls62Module::Ping(Session& session, const std::string& line, Response& response) {
    const auto args = Arguments(line);
    const int count = args.size() > 3 ? ToInt(args[3]) : -1;
    if (m_scenario.pingRefused || args.size() != 5 || args[1] != "0" || count < 1 || count > 30) {
        return Error(session, 4, "operation not supported");
    }
    const auto& allowed = m_scenario.pingApns;
    const bool passes = RegistrationStat() == 1 && m_profile0.conType == "GPRS0" &&
                        std::any_of(allowed.begin(), allowed.end(), [&](const std::string& apn) {
                            return apn == "*" || apn == m_profile0.apn;
                        });
    const std::string sep = m_scenario.pingCompact ? "," : ", ";
    const std::string head = "^SISX: \"Ping\"" + sep;
    const int rtt = m_scenario.pingRttMs;
    for (int i = 0; i < count; ++i) {
        const int delay = passes ? rtt : m_scenario.pingTimeoutMs;
        response.pieces.push_back({delay + (i == 0 ? m_scenario.latencyMs : 0),
                                   Line(head + "1" + sep + "0" + sep + "\"" + args[2] + "\"" + sep +
                                        std::to_string(passes ? rtt : -1))});
    }
    const int received = passes ? count : 0;
    std::ostringstream stats;
    stats << head << 2 << sep << 0 << sep << count << sep << received << sep << count - received
          << sep << (count - received) * 100 / count;
    std::string answer = Line(stats.str());
    if (received > 0) {
        answer += Line(head + "3" + sep + "0" + sep + std::to_string(rtt) + sep +
                       std::to_string(rtt) + sep + std::to_string(rtt));
    }
    return answer + kOk;
}

}  // namespace sim
