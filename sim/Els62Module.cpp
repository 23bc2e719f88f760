/*
 * Simulates a cellular module's AT command set over a scenario: SIM PIN and PUK entry, network
 * registration, signal quality, operator selection, PDP contexts, internet profile 0 and ping,
 * with message commands handed on to MessageCommand. Dispatch matches the upper-cased line and
 * routes it to a handler, answering error 4 for anything no handler takes. State is kept in m_sim,
 * m_bRadioOn, m_tech, m_signalDbm, m_copsMode and m_copsFormat, and every reported value is
 * derived from these. Changes that can move registration or signal level go through Reports, which
 * compares the value before and after the change and produces unsolicited +CREG and +CIEV lines
 * according to the AT port session's settings.
 */
#include "sim/Els62Module.h"

#include <algorithm>
#include <sstream>

#include "sim/Els62Text.h"

namespace sim {
namespace {

// Signal value of the +CSQ scale (0 to 31, 99 unknown) and the ^SIND rssi indicator (0 to 5).
int LevelOfCsq(int csq) {
    // 99 (unknown) passes through unchanged; otherwise each band of about six CSQ steps is one
    // indicator level, so a CSQ of 20 gives 4 and a CSQ of 19 gives 3.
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

// Starts PUK attempts at kPukAttempts and the message reference at 1. The scenario's messages are
// delivered only after the delegated constructor has built the state. Their reports are dropped,
// so these messages are already on the SIM before any session exists.
CEls62Module::CEls62Module(const Scenario& scenario)
    : CEls62Module(scenario,
                   SimCardState{scenario.pin, scenario.pinAttempts, kPukAttempts, {}, 1}) {
    for (const ScenarioSms& sms : scenario.messages) {
        Deliver(sms);
    }
}

CEls62Module::CEls62Module(const Scenario& scenario, SimCardState sim)
    : m_scenario(scenario),
      m_sim(std::move(sim)),
      m_bRadioOn(scenario.radioOn),
      m_tech(scenario.tech),
      m_signalDbm(scenario.signalDbm) {}

// A SIM in a state other than Ready or PinNeeded, including Absent, never counts as unlocked.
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

// While PIN attempts remain, only the PIN is accepted, and each wrong or malformed try costs one
// attempt. Once they reach 0, the PUK plus a new PIN is required. Success restores kPinAttempts,
// and also kPukAttempts when the PUK path was taken. For example, with 3 attempts, three wrong
// PINs leave 0, and the next call must send two arguments.
CEls62Module::Answer CEls62Module::EnterCode(Session& session,
                                             const std::vector<std::string>& args) {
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
        // An empty new PIN is rejected and costs a PUK attempt, like a wrong PUK.
        if (args.size() != 2 || args[0] != m_scenario.puk || args[1].empty()) {
            --m_sim.pukAttemptsLeft;
            return Error(session, 16, "incorrect password");
        }
        m_sim.pin = args[1];
        m_sim.pukAttemptsLeft = kPukAttempts;
    }
    m_sim.pinAttemptsLeft = kPinAttempts;
    // The unlock is done inside Reports because it can lift RegistrationStat from 0 to 1, which
    // must be reported as +CREG.
    return Answer::Reporting(Reports([&] { m_bPinEntered = true; }));
}

int CEls62Module::RegistrationStat() const {
    // Returns 0 (not registered) when the radio is off, the SIM is locked or AT+COPS=2 has
    // deregistered. Otherwise Searching gives 2, Limited gives 3, and every other technology gives
    // 1 (registered).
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
    // For example, LTE at -100 dBm gives (-100+25+113)/2 = 19 and GSM at -113 dBm gives 0. Values
    // beyond the scale are clamped into 0 to 31.
    return std::clamp((m_signalDbm + offset + 113) / 2, 0, 31);
}

int CEls62Module::RssiIndicator() const {
    return LevelOfCsq(Csq());
}

// Takes the registration and rssi snapshots before running the change so the comparison sees only
// its effect. Reports follow only the AT port session's +CREG and ^SIND settings, whichever
// session caused the change.
template <typename Change>
std::string CEls62Module::Reports(Change change) {
    const int statBefore = RegistrationStat();
    const int rssiBefore = RssiIndicator();
    change();
    std::string reports;
    const Session& at = m_sessions[kAtPort];
    const int stat = RegistrationStat();
    if (at.cregMode > 0 && stat != statBefore) {
        // Mode 2 adds a fixed area and cell code and the access technology, but only while
        // registered.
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
    // SetSignal, SetTech and SetRadio each return the unsolicited lines their change causes.
    return AtReports(Reports([&] { m_signalDbm = dbm; }));
}

std::string CEls62Module::SetTech(RadioTech tech) {
    return AtReports(Reports([&] { m_tech = tech; }));
}

std::string CEls62Module::SetRadio(bool on) {
    return AtReports(Reports([&] { m_bRadioOn = on; }));
}

CEls62Module::Answer CEls62Module::Dispatch(Session& session, const std::string& line,
                                            const std::string& upper) {
    // Captured before any handler runs, so a command sees the SIM state as it was when the line
    // arrived.
    const bool simOk = SimUnlocked();
    const auto simError = [&] {
        if (m_scenario.sim == SimCard::Absent) {
            return Error(session, 10, "SIM not inserted");
        }
        return PukWanted() ? Error(session, 12, "SIM PUK required")
                           : Error(session, 11, "SIM PIN required");
    };
    const auto info = [](const std::string& text) { return Answer::Text(Line(text)); };
    if (StartsWith(upper, "AT+CMEE=")) {
        // The offset 8 skips the text "AT+CMEE=". The same prefix length applies to +CFUN and
        // +CREG below.
        const int mode = ToInt(upper.substr(8));
        if (mode < 0 || mode > 2) {
            return Error(session, 4, "operation not supported");
        }
        session.settings.cmee = mode;
        return {};
    }
    if (upper == "AT+CPIN?") {
        if (m_scenario.sim == SimCard::Absent) {
            return simError();
        }
        return info("+CPIN: " + SimWaitsFor());
    }
    if (StartsWith(upper, "AT+CPIN=")) {
        if (m_scenario.sim == SimCard::Absent) {
            return simError();
        }
        // Arguments are taken from the original line rather than the upper-cased one, so the case
        // of a PIN or PUK is kept.
        return EnterCode(session, Arguments(line));
    }
    if (upper == "AT^SPIC") {
        // The attempts left for the code the SIM waits for (the PIN's when it waits for none).
        if (m_scenario.sim == SimCard::Absent) {
            return {};
        }
        const int left = PukWanted() ? m_sim.pukAttemptsLeft : m_sim.pinAttemptsLeft;
        return info("^SPIC: " + std::to_string(left));
    }
    if (upper == "AT+CGMI" || upper == "AT+GMI")
        return info(m_scenario.manufacturer);
    if (upper == "AT+CGMM" || upper == "AT+GMM")
        return info(m_scenario.model);
    if (upper == "AT+CGMR" || upper == "AT+GMR")
        return info(m_scenario.revision);
    if (upper == "AT+GSN" || upper == "AT+CGSN")
        return info(m_scenario.imei);
    if (upper == "AT+CFUN?") {
        return info(std::string("+CFUN: ") + (m_bRadioOn ? "1" : "4"));
    }
    if (StartsWith(upper, "AT+CFUN=")) {
        const int fun = ToInt(upper.substr(8));
        if (fun != 1 && fun != 4) {
            return Error(session, 4, "operation not supported");
        }
        // 1 turns the radio on and 4 turns it off. Because registration follows the radio, the
        // change goes through Reports.
        return Answer::Reporting(Reports([&] { m_bRadioOn = fun == 1; }));
    }
    if (StartsWith(upper, "AT+CREG=")) {
        const int mode = ToInt(upper.substr(8));
        if (mode < 0 || mode > 2) {
            return Error(session, 4, "operation not supported");
        }
        session.cregMode = mode;
        return {};
    }
    if (upper == "AT+CREG?") {
        return Answer::Text(CregQuery(session));
    }
    if (StartsWith(upper, "AT+COPS")) {
        return Cops(session, upper);
    }
    if (StartsWith(upper, "AT^SIND=RSSI,")) {
        // The offset 13 is the length of "AT^SIND=RSSI,".
        const int mode = ToInt(upper.substr(13));
        if (mode != 0 && mode != 1) {
            return Error(session, 4, "operation not supported");
        }
        session.sindRssi = mode == 1;
        return info("^SIND: rssi," + std::to_string(mode) + "," + std::to_string(RssiIndicator()));
    }
    if (upper == "AT+CSQ") {
        return info("+CSQ: " + std::to_string(Csq()) + ",99");
    }
    if (upper == "AT^SMONI") {
        return info(CellMonitor());
    }
    if (upper == "AT+CCID" || upper == "AT+CCID?") {
        return simOk ? info("+CCID: " + m_scenario.iccid) : simError();
    }
    // Accepted and ignored.
    if (StartsWith(upper, "AT^SCTM=")) {
        return {};
    }
    if (StartsWith(upper, "AT+CGDCONT=")) {
        const auto args = Arguments(line);
        const int cid = args.empty() ? -1 : ToInt(args[0]);
        if (cid < 1 || cid > 16) {
            return Error(session, 4, "operation not supported");
        }
        // Context ids run from 1 to 16. A missing PDP type defaults to IP and a missing APN is
        // stored as empty.
        m_contextTypes[cid] = args.size() > 1 ? args[1] : "IP";
        m_contexts[cid] = args.size() > 2 ? args[2] : "";
        return {};
    }
    if (upper == "AT+CGDCONT?") {
        Answer contexts;
        for (const auto& [cid, apn] : m_contexts) {
            contexts.text += Line("+CGDCONT: " + std::to_string(cid) + ",\"" + m_contextTypes[cid] +
                                  "\",\"" + apn + "\",\"0.0.0.0\",0,0");
        }
        return contexts;
    }
    if (StartsWith(upper, "AT^SICS=")) {
        const auto args = Arguments(line);
        if (args.size() != 3 || args[0] != "0") {
            return Error(session, 4, "operation not supported");
        }
        const std::string param = Upper(args[1]);
        if (param == "CONTYPE") {
            // Setting CONTYPE clears the whole profile, so APN, USER and PASSWD must be set after
            // it. The value "none" leaves the type empty.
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
        return {};
    }
    if (StartsWith(upper, "AT^SISX=\"PING\"")) {
        return Ping(session, line);
    }
    // Any line that MessageCommand does not recognise (it returns nothing) falls through to error
    // 4.
    if (auto answer = MessageCommand(session, line, upper)) {
        return *answer;
    }
    return Error(session, 4, "operation not supported");
}

CEls62Module::Answer CEls62Module::Cops(Session& session, const std::string& upper) {
    if (upper == "AT+COPS?") {
        // While not registered, the answer shows only the selection mode, with no operator.
        if (RegistrationStat() != 1) {
            return Answer::Text(Line("+COPS: " + std::to_string(m_copsMode)));
        }
        return Answer::Text(Line(OperatorAnswer()));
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
    // The format is stored even for mode 3, which changes nothing else.
    if (format >= 0) {
        m_copsFormat = format;
    }
    if (mode == 3) {
        return {};
    }
    // Mode 2 forces registration to 0 and mode 0 restores it, so the change runs through Reports
    // to emit +CREG.
    return Answer::Reporting(Reports([&] { m_copsMode = mode; }));
}

std::string CEls62Module::OperatorAnswer() const {
    // The access technology code is 7 for LTE and 2 for UMTS. GSM and Limited both give 0.
    const std::string act = m_tech == RadioTech::Lte ? "7" : m_tech == RadioTech::Umts ? "2" : "0";
    // Format 2 gives the numeric MCC followed by MNC, and format 0 gives the operator's name.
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
    // With the radio off or still searching, the answer is a search line rather than cell data.
    if (!m_bRadioOn || m_tech == RadioTech::Searching) {
        return "^SMONI: 4G,SEARCH";
    }
    switch (m_tech) {
        case RadioTech::Gsm:
            return "^SMONI: 2G,71," + dbm + "," + mcc + "," + mnc + ",0143,83BA,33,33,3,6,G,NOCONN";
        case RadioTech::Umts:
            return "^SMONI: 3G,10564,296,-7.5," + dbm + "," + mcc + "," + mnc +
                   ",0B8A,1A2B3C4,24,36,,NOCONN";
        // Limited service reports the same LTE cell as normal service but marked LIMSRV.
        case RadioTech::Limited:
            return "^SMONI: 4G,6300,20,10,10,FDD," + mcc + "," + mnc + ",BF75,0345103,350,33," +
                   dbm + ",-7,LIMSRV";
        default:
            return "^SMONI: 4G,6300,20,10,10,FDD," + mcc + "," + mnc + ",BF75,0345103,350,33," +
                   dbm + ",-7,NOCONN";
    }
}

// Expects exactly five arguments, with profile "0" second, the host third and a count from 1 to 30
// fourth. A scenario that refuses ping rejects every request.
CEls62Module::Answer CEls62Module::Ping(Session& session, const std::string& line) {
    const auto args = Arguments(line);
    const int count = args.size() > 3 ? ToInt(args[3]) : -1;
    if (m_scenario.pingRefused || args.size() != 5 || args[1] != "0" || count < 1 || count > 30) {
        return Error(session, 4, "operation not supported");
    }
    const auto& allowed = m_scenario.pingApns;
    // Pings succeed only when registered, with profile 0 of type GPRS0 and an APN on the
    // scenario's list or a list entry of "*".
    const bool passes = RegistrationStat() == 1 && m_profile0.conType == "GPRS0" &&
                        std::any_of(allowed.begin(), allowed.end(), [&](const std::string& apn) {
                            return apn == "*" || apn == m_profile0.apn;
                        });
    const std::string sep = m_scenario.pingCompact ? "," : ", ";
    const std::string head = "^SISX: \"Ping\"" + sep;
    const int rtt = m_scenario.pingRttMs;
    Answer answer;
    // Each echo line is delayed by the round trip when passing or by the timeout when failing, and
    // a failed echo shows -1.
    for (int i = 0; i < count; ++i) {
        answer.timed.push_back({passes ? rtt : m_scenario.pingTimeoutMs,
                                Line(head + "1" + sep + "0" + sep + "\"" + args[2] + "\"" + sep +
                                     std::to_string(passes ? rtt : -1))});
    }
    const int received = passes ? count : 0;
    std::ostringstream stats;
    // The summary gives sent, received, lost and the loss percentage. For example, four failing
    // pings give 4,0,4,100.
    stats << head << 2 << sep << 0 << sep << count << sep << received << sep << count - received
          << sep << (count - received) * 100 / count;
    answer.text = Line(stats.str());
    // Minimum, average and maximum are all the scenario's fixed round trip, and this line is shown
    // only when something came back.
    if (received > 0) {
        answer.text += Line(head + "3" + sep + "0" + sep + std::to_string(rtt) + sep +
                            std::to_string(rtt) + sep + std::to_string(rtt));
    }
    return answer;
}

}  // namespace sim
