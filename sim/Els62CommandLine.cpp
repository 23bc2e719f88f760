// The module's command line (ITU-T V.250): how a line is cut into commands, the basic commands,
// the data call's modes, and how the port's settings format what the module writes.

#include <array>
#include <cstdio>

#include "sim/Els62Module.h"
#include "sim/Els62Text.h"

namespace sim {
namespace {

// The module's S-registers: number, range and factory value.
struct SRegisterRange {
    int number;
    int min;
    int max;
    int factory;
};
// Drives three things: the factory values set by Settings(), the range checks of ATSn=, and the
// order of ProfileListing; an S-register number missing from this table is refused.
constexpr std::array<SRegisterRange, 8> kSRegisters = {{
    {0, 0, 255, 0},   // automatic answer after this many rings; 0: off
    {3, 0, 127, 13},  // the character that ends a command line
    {4, 0, 127, 10},  // the line feed of answers
    {5, 0, 127, 8},   // the character that erases the last one of a command line
    {6, 2, 10, 2},    // pause before blind dialling, s
    {7, 1, 255, 60},  // the time a dial may take to connect, s
    {8, 0, 255, 0},   // the pause of a comma in a dial string, s
    {10, 1, 254, 2},  // time a lost carrier may take to come back, 0.1 s
}};

// V.250's numeric result codes.
constexpr int kNumericOk = 0;
constexpr int kNumericConnect = 1;
constexpr int kNumericNoCarrier = 3;
constexpr int kNumericError = 4;

// Where an extended command ends: at a semicolon outside quotes, or at the end of the line.
std::size_t ExtendedEnd(const std::string& line, std::size_t from) {
    // A quote toggles the quoted state, so a semicolon inside quotes does not split: in
    // +CGDCONT=1,"IP","a;b";+CSQ the end found is the semicolon after the closing quote.
    bool quoted = false;
    for (std::size_t i = from; i < line.size(); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == ';' && !quoted) {
            return i;
        }
    }
    return line.size();
}

std::string Trimmed(const std::string& text) {
    // Only blanks are trimmed, and an all-blank text gives an empty string: "  +CSQ " gives
    // "+CSQ".
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? ""
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The number at *at (at most three digits; none is 0, as V.250 takes it); false for more.
bool Number(const std::string& text, std::size_t* at, int* value) {
    *value = 0;
    int digits = 0;
    // Digits past the third are still consumed so the caller's position moves beyond them, but
    // they no longer change the value: "0123" leaves 12 and returns false.
    for (; *at < text.size() && text[*at] >= '0' && text[*at] <= '9'; ++*at, ++digits) {
        if (digits < 3) {
            *value = *value * 10 + (text[*at] - '0');
        }
    }
    return digits <= 3;
}

// A packet data dial string of 3GPP TS 27.007: *99[*[<address>][*[<L2P>][*[<cid>]]]]#.
bool IsPacketDial(const std::string& digits) {
    // The fields are what lies between "*99" and the final '#'. For "*99***1#" the fields are
    // "***1": three stars mean a cid, and "1" is all digits, so the string passes. With fewer than
    // three stars, the fields' contents are not checked.
    if (digits.size() < 4 || digits.rfind("*99", 0) != 0 || digits.back() != '#') {
        return false;
    }
    const std::string fields = digits.substr(3, digits.size() - 4);
    if (std::count(fields.begin(), fields.end(), '#') != 0 ||
        std::count(fields.begin(), fields.end(), '*') > 3) {
        return false;
    }
    const std::size_t cid = fields.find_last_of('*');
    const bool hasCid = std::count(fields.begin(), fields.end(), '*') == 3;
    // An empty cid, as in "*99***#", passes because find_first_not_of past the end returns npos.
    return !hasCid || fields.find_first_not_of("0123456789", cid + 1) == std::string::npos;
}

}  // namespace

CEls62Module::Settings::Settings() {
    for (const SRegisterRange& range : kSRegisters) {
        s[range.number] = range.factory;
    }
}

bool CEls62Module::InDataMode(int port) const {
    return m_sessions[port].dataMode;
}

bool CEls62Module::CallUp(int port) const {
    return m_sessions[port].call;
}

char CEls62Module::LineEnd(int port) const {
    return static_cast<char>(m_sessions[port].settings.s.at(3));
}

char CEls62Module::Backspace(int port) const {
    return static_cast<char>(m_sessions[port].settings.s.at(5));
}

bool CEls62Module::FollowsDtr(int port) const {
    return m_sessions[port].dataMode && m_sessions[port].settings.dtr != 0;
}

// With &D1 the host's DTR drop returns to command mode and keeps the call for ATO; with &D2 it
// also ends the call, because call is true only when dtr is 1.
void CEls62Module::HostLetGo(int port) {
    Session& session = m_sessions[port];
    if (!FollowsDtr(port)) {
        return;
    }
    session.dataMode = false;
    session.call = session.settings.dtr == 1;
}

// Each port with a call loses both its call and data mode. A port whose result codes are quiet
// gets an empty text and is left out of the list.
std::vector<std::pair<int, std::string>> CEls62Module::DropDataCalls() {
    std::vector<std::pair<int, std::string>> drops;
    for (int port : {kAtPort, kDataPort}) {
        Session& session = m_sessions[port];
        if (session.call) {
            session.call = session.dataMode = false;
            std::string text = Framed(session, ResultCode(session, Result::NoCarrier, {}));
            if (!text.empty()) {
                drops.emplace_back(port, std::move(text));
            }
        }
    }
    return drops;
}

Response CEls62Module::HandleData(int port, const std::string& bytes) {
    Session& session = m_sessions[port];
    Response response;
    // The bytes are searched for "+++" anywhere in the chunk; otherwise data bytes produce no
    // response at all. The call stays up, so ATO can resume it.
    if (bytes.find("+++") != std::string::npos) {
        session.dataMode = false;  // the call is held
        response.pieces.push_back({0, Framed(session, ResultCode(session, Result::Ok, {}))});
    }
    return response;
}

// cmee 0 leaves error empty, so ResultCode writes plain ERROR; 1 gives the numeric code, 2 the
// text.
CEls62Module::Answer CEls62Module::Error(const Session& session, int code, const char* text) const {
    Answer answer = Answer::Ending(Result::Error);
    if (session.settings.cmee == 1) {
        answer.error = "+CME ERROR: " + std::to_string(code);
    } else if (session.settings.cmee == 2) {
        answer.error = std::string("+CME ERROR: ") + text;
    }
    return answer;
}

Response CEls62Module::HandleCommand(int port, const std::string& received) {
    Session& session = m_sessions[port];
    Response response;
    // The echo comes before everything else, even before an unplug or a scripted reply.
    if (session.settings.echo) {
        response.pieces.push_back({0, Framed(session, received + "\r\n")});
    }
    if (m_scenario.unplugOnCommand && *m_scenario.unplugOnCommand == received) {
        response.unplug = true;
        return response;
    }
    const int latency = m_scenario.latencyMs;
    const auto custom = m_scenario.replies.find(received);
    if (custom != m_scenario.replies.end()) {
        // Turns are counted per exact received line, and the last reply repeats once they run out:
        // with two replies, the third call takes index min(2, 1) = 1. Scripted replies go out as
        // stored, without Framed or Info.
        std::size_t& turn = m_replyTurn[received];
        response.pieces.push_back(
            {latency, custom->second[std::min(turn, custom->second.size() - 1)]});
        ++turn;
        return response;
    }
    // A/ runs the last line again, with no end character of its own.
    const bool repeat = Upper(received) == "A/";
    if (!repeat) {
        session.lastLine = received;
    }
    const Answer answer = repeat && session.lastLine.empty() ? Answer::Ending(Result::Error)
                                                             : RunLine(session, session.lastLine);
    // The scenario's latency is added to the first piece only; every later piece, including the
    // final text once a timed piece has gone, starts at 0 plus its own delay.
    int delay = latency;
    for (const Output& piece : answer.timed) {
        response.pieces.push_back(
            {delay + piece.delayMs, Framed(session, Info(session, piece.text))});
        delay = 0;
    }
    // Information text comes first, then the result code, then the reports, which follow the
    // result.
    const std::string text = Info(session, answer.text) +
                             ResultCode(session, answer.result, answer.error) +
                             Info(session, answer.reports);
    if (!text.empty()) {
        response.pieces.push_back({delay, Framed(session, text)});
    }
    for (const Output& piece : answer.later) {
        response.later.push_back({piece.delayMs, Framed(session, Info(session, piece.text))});
    }
    return response;
}

CEls62Module::Answer CEls62Module::RunLine(Session& session, const std::string& line) {
    const std::string upper = Upper(line);
    // A line not starting with AT (in either case) gets CME error 100, whose form depends on
    // AT+CMEE.
    if (!StartsWith(upper, "AT")) {
        return Error(session, 100, "unknown");
    }
    Answer all;
    // Blanks and semicolons between commands are skipped. For "ATE0+CMEE=2;S0?", Basic takes E0,
    // then the '+' part up to the semicolon goes to Dispatch as "AT+CMEE=2", and S0? goes to
    // SRegister. The extended command is cut from the original line so that quoted text keeps its
    // case.
    for (std::size_t at = 2; (at = upper.find_first_not_of(" ;", at)) != std::string::npos;) {
        Answer one;
        if (upper[at] == '+' || upper[at] == '^') {
            const std::size_t end = ExtendedEnd(line, at);
            const std::string command = "AT" + Trimmed(line.substr(at, end - at));
            one = Dispatch(session, command, Upper(command));
            at = end;
        } else {
            one = Basic(session, line, upper, &at);
        }
        all.timed.insert(all.timed.end(), one.timed.begin(), one.timed.end());
        all.text += one.text;
        all.reports += one.reports;
        all.later.insert(all.later.end(), one.later.begin(), one.later.end());
        // The text pieces accumulate, but the result and error are those of the last command run.
        all.result = one.result;
        all.error = one.error;
        if (one.result != Result::Ok) {
            break;  // an error ends the line, and so do CONNECT and NO CARRIER
        }
    }
    return all;
}

CEls62Module::Answer CEls62Module::Basic(Session& session, const std::string& line,
                                         const std::string& upper, std::size_t* at) {
    // A syntax error or a value out of range is ERROR whatever AT+CMEE says.
    const Answer refused = Answer::Ending(Result::Error);
    // D takes the rest of the line in its original case, so nothing after a dial string is parsed
    // as a command.
    std::string name(1, upper[(*at)++]);
    if (name == "D") {
        const std::string dialString = line.substr(*at);
        *at = line.size();
        return Dial(session, dialString);
    }
    if (name == "S") {
        return SRegister(session, upper, at);
    }
    if ((name == "&" || name == "\\") && *at < upper.size()) {
        name += upper[(*at)++];
    }
    int value = 0;
    if (!Number(upper, at, &value)) {
        return refused;
    }
    Settings& settings = session.settings;
    const auto set = [&](int* setting, int max) {
        if (value > max) {
            return refused;
        }
        *setting = value;
        return Answer{};
    };
    const auto flag = [&](bool* setting) {
        if (value > 1) {
            return refused;
        }
        *setting = value == 1;
        return Answer{};
    };
    if (name == "E")
        return flag(&settings.echo);
    if (name == "Q")
        return flag(&settings.quiet);
    if (name == "V")
        return flag(&settings.verbose);
    if (name == "X")
        return set(&settings.connectText, 4);
    if (name == "&C")
        return set(&settings.dcd, 2);
    if (name == "&D")
        return set(&settings.dtr, 2);
    if (name == "&S")
        return set(&settings.dsr, 1);
    if (name == "\\Q") {
        // \Q accepts 0, 1 and 3; 2 is refused explicitly.
        return value == 2 ? refused : set(&settings.flowControl, 3);
    }
    // From here, a digit other than 0 refuses the command: ATZ1 gives ERROR.
    if (value != 0) {
        return refused;  // the commands below take 0 only
    }
    if (name == "Z" || name == "H") {
        // Z restores the stored settings; both end a call held in command mode.
        if (name == "Z") {
            // stored is whatever the last &W copied, so Z undoes every change made since then.
            settings = session.stored;
        }
        session.call = false;
        return {};
    }
    if (name == "&F") {
        settings = Settings();
        return {};
    }
    if (name == "&W") {
        session.stored = settings;
        return {};
    }
    if (name == "&V") {
        return ProfileListing(session);
    }
    if (name == "I") {
        return Answer::Text(Line(m_scenario.manufacturer + "\r\n" + m_scenario.model + "\r\n" +
                                 m_scenario.revision));
    }
    if (name == "O") {
        // O resumes only a call held after +++ or a &D1 DTR drop.
        if (!session.call) {
            return Answer::Ending(Result::NoCarrier);
        }
        session.dataMode = true;
        return Answer::Ending(Result::Connect);
    }
    return refused;  // not the module's (A: no network request to answer)
}

CEls62Module::Answer CEls62Module::SRegister(Session& session, const std::string& upper,
                                             std::size_t* at) {
    const Answer refused = Answer::Ending(Result::Error);
    int number = 0;
    const std::size_t start = *at;
    // At least one digit and a following character are required: "S7" alone and "S" are refused.
    if (!Number(upper, at, &number) || *at == start || *at >= upper.size()) {
        return refused;
    }
    const auto range = std::find_if(kSRegisters.begin(), kSRegisters.end(),
                                    [&](const SRegisterRange& r) { return r.number == number; });
    if (range == kSRegisters.end()) {
        return refused;
    }
    const char how = upper[(*at)++];
    int& value = session.settings.s.at(number);
    // Reads give three zero-padded digits: S7 at its factory 60 reads "060".
    if (how == '?') {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", value);
        return Answer::Text(Line(digits));
    }
    int newValue = 0;
    // An empty value counts as 0, so "S0=" sets S0 to 0, while "S6=1" is refused because S6's
    // minimum is 2.
    if (how != '=' || !Number(upper, at, &newValue) || newValue < range->min ||
        newValue > range->max) {
        return refused;
    }
    value = newValue;
    return {};
}

CEls62Module::Answer CEls62Module::Dial(Session& session, const std::string& dialString) {
    // Blanks and the tone and pulse modifiers mean nothing to a packet data call.
    std::string digits;
    // Upper-casing first means lower-case t and p are dropped too: "t*99#" becomes "*99#".
    for (const char c : Upper(dialString)) {
        if (c != ' ' && c != 'T' && c != 'P') {
            digits += c;
        }
    }
    if (!IsPacketDial(digits)) {
        return Answer::Ending(Result::Error);
    }
    // Any registration status other than 1 gives NO CARRIER instead of a call.
    if (RegistrationStat() != 1) {
        return Answer::Ending(Result::NoCarrier);
    }
    session.call = session.dataMode = true;
    return Answer::Ending(Result::Connect);
}

CEls62Module::Answer CEls62Module::ProfileListing(const Session& session) const {
    const Settings& s = session.settings;
    std::string registers;
    for (const SRegisterRange& range : kSRegisters) {
        char entry[16];
        // Entries are separated by single blanks, as in "S0:000 S3:013".
        std::snprintf(entry, sizeof entry, "%sS%d:%03d", registers.empty() ? "" : " ", range.number,
                      s.s.at(range.number));
        registers += entry;
    }
    return Answer::Text(Line("ACTIVE PROFILE:\r\nE" + std::to_string(s.echo) + " Q" +
                             std::to_string(s.quiet) + " V" + std::to_string(s.verbose) + " X" +
                             std::to_string(s.connectText) + " &C" + std::to_string(s.dcd) + " &D" +
                             std::to_string(s.dtr) + " &S" + std::to_string(s.dsr) + " \\Q" +
                             std::to_string(s.flowControl) + "\r\n" + registers +
                             "\r\n+CMEE: " + std::to_string(s.cmee)));
}

std::string CEls62Module::Info(const Session& session, const std::string& text) const {
    if (session.settings.verbose) {
        return text;
    }
    // Numeric mode: "<line><CR><LF>" for each line, no line end before a block.
    std::string lines;
    // In numeric mode empty lines are dropped: "\r\nA\r\n\r\nB" gives "A\r\nB\r\n".
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = text.find("\r\n", from);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        if (stop > from) {
            lines += text.substr(from, stop - from) + "\r\n";
        }
        from = stop + 2;
    }
    return lines;
}

std::string CEls62Module::ResultCode(const Session& session, Result result,
                                     const std::string& error) const {
    // Quiet suppresses everything, including +CME ERROR texts.
    if (session.settings.quiet) {
        return {};
    }
    if (!error.empty()) {
        return session.settings.verbose ? Line(error) : error + "\r\n";
    }
    static constexpr struct {
        Result result;
        const char* verbose;
        int numeric;
    } kCodes[] = {{Result::Ok, "OK", kNumericOk},
                  {Result::Connect, "CONNECT", kNumericConnect},
                  {Result::NoCarrier, "NO CARRIER", kNumericNoCarrier},
                  {Result::Error, "ERROR", kNumericError}};
    for (const auto& code : kCodes) {
        if (code.result == result) {
            return session.settings.verbose ? Line(code.verbose)
                                            : std::to_string(code.numeric) + "\r";
        }
    }
    return {};
}

std::string CEls62Module::Framed(const Session& session, std::string text) const {
    const char end = static_cast<char>(session.settings.s.at(3));
    const char feed = static_cast<char>(session.settings.s.at(4));
    // The text is rewritten only when S3 or S4 differs from its factory value; each CR becomes S3
    // and each LF becomes S4.
    if (end != '\r' || feed != '\n') {
        for (char& c : text) {
            c = c == '\r' ? end : c == '\n' ? feed : c;
        }
    }
    return text;
}

std::string CEls62Module::AtReports(const std::string& reports) const {
    // Reports always take the AT port's verbose setting and its S3 and S4.
    const Session& at = m_sessions[kAtPort];
    return Framed(at, Info(at, reports));
}

}  // namespace sim
