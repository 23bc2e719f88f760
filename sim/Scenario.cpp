/*
 * Turns scenario text into a Scenario. Each non-blank line not starting with '#' is split into a
 * keyword and the rest, and Parser::Line sets the matching fields or returns a message. The first
 * message ends parsing and comes back prefixed with its line number; otherwise the filled scenario
 * is returned. Timed, USSD, dial and SMS lines go through helpers that check their arguments
 * first. A keyword given twice overwrites the earlier value, except reply, sms and at, which
 * append.
 */
#include "sim/Scenario.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/Utf16.h"

namespace sim {
namespace {

// Strips blanks, tabs and carriage returns at both ends, so CRLF files parse like LF ones;
// all-blank text gives an empty string.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Splits "word rest" at the first blank.
std::pair<std::string, std::string> SplitWord(const std::string& text) {
    const auto blank = text.find_first_of(" \t");
    if (blank == std::string::npos) {
        return {text, {}};
    }
    // The rest is trimmed, so "at  5 send" gives {"at", "5 send"}. Text without a blank or tab is
    // the word alone with an empty rest.
    return {text.substr(0, blank), Trim(text.substr(blank))};
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// from_chars takes an optional '-' but no '+' or blanks, and the whole text must be used: "12ms"
// and an out-of-range number both fail.
bool ParseInt(const std::string& text, int* value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end;
}

// The whole text must be read and be non-negative: "1.5" passes, while "1.5s", "-1" and "" fail.
bool ParseDouble(const std::string& text, double* value) {
    std::istringstream in(text);
    in >> *value;
    return !in.fail() && in.eof() && *value >= 0;
}

// Unsigned from_chars rejects a '-' sign outright, so a negative count fails here.
bool ParseUnsigned(const std::string& text, std::uint64_t* value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end;
}

// A signal level in dBm within the range a scenario may set.
bool ParseSignal(const std::string& text, int* dbm) {
    int value = 0;
    if (!ParseInt(text, &value) || value < kMinSignalDbm || value > kMaxSignalDbm) {
        return false;
    }
    *dbm = value;
    return true;
}

const std::string kSignalError = "takes a level in dBm from " + std::to_string(kMinSignalDbm) +
                                 " to " + std::to_string(kMaxSignalDbm);

std::optional<RadioTech> ParseTech(const std::string& word) {
    if (word == "2G")
        return RadioTech::Gsm;
    if (word == "3G")
        return RadioTech::Umts;
    if (word == "4G")
        return RadioTech::Lte;
    if (word == "searching")
        return RadioTech::Searching;
    if (word == "limited")
        return RadioTech::Limited;
    return std::nullopt;
}

std::optional<bool> ParseOnOff(const std::string& word) {
    if (word == "on")
        return true;
    if (word == "off")
        return false;
    return std::nullopt;
}

// The quoted or bare operator name after MCC and MNC.
std::string Unquote(const std::string& text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

const std::string kSmsError = "sms takes <sender> [<YYYY-MM-DDThh:mm:ss+hh:mm>] <text>";

// "2026-12-16T10:05:00+01:00": a time and its zone, in quarters of an hour.
std::optional<SmsStamp> ParseStamp(const std::string& word) {
    SmsStamp stamp;
    char sign = 0;
    int zoneHours = 0;
    int zoneMinutes = 0;
    char end = 0;
    // The word must be exactly 25 characters with exactly nine converted fields; anything after
    // the zone fills end and makes the count ten. The zone must be a whole number of quarter hours
    // up to 14 hours: "-05:30" gives -330 minutes, while "+01:20" and "+14:15" fail.
    if (word.size() != 25 ||
        std::sscanf(word.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%2d:%2d%c", &stamp.year, &stamp.month,
                    &stamp.day, &stamp.hour, &stamp.minute, &stamp.second, &sign, &zoneHours,
                    &zoneMinutes, &end) != 9 ||
        (sign != '+' && sign != '-') || stamp.year < 2000 || stamp.year > 2099 || stamp.month < 1 ||
        stamp.month > 12 || stamp.day < 1 || stamp.day > 31 || stamp.hour > 23 ||
        stamp.minute > 59 || stamp.second > 59 || zoneMinutes % 15 != 0 ||
        zoneHours * 60 + zoneMinutes > 14 * 60) {
        return std::nullopt;
    }
    stamp.zoneMinutes = (sign == '-' ? -1 : 1) * (zoneHours * 60 + zoneMinutes);
    return stamp;
}

class Parser {
  public:
    // Returns an empty string when the line is taken, else the message. A known keyword whose
    // shape check fails here falls to the unknown-or-incomplete message. That covers iccid or imei
    // with other than one word, and unplug-on or network-side with nothing after.
    std::string Line(Scenario& s, const std::string& keyword, const std::string& rest) {
        const auto words = Words(rest);
        int number = 0;
        if (keyword == "sim") {
            // rest is compared whole, so "ready now" is refused; pin needs exactly one word after
            // it.
            if (rest == "ready") {
                s.sim = SimCard::Ready;
            } else if (rest == "absent") {
                s.sim = SimCard::Absent;
            } else if (words.size() == 2 && words[0] == "pin") {
                s.sim = SimCard::PinNeeded;
                s.pin = words[1];
            } else {
                return "sim takes ready, absent or pin <PIN>";
            }
        } else if (keyword == "puk") {
            if (words.size() != 1 || words[0].size() != 8 ||
                words[0].find_first_not_of("0123456789") != std::string::npos) {
                return "puk takes the SIM's PUK, 8 digits";
            }
            s.puk = words[0];
        } else if (keyword == "pin-attempts") {
            if (!ParseInt(rest, &s.pinAttempts) || s.pinAttempts < 0 || s.pinAttempts > 3) {
                return "pin-attempts takes 0 to 3";
            }
        } else if (keyword == "iccid" && words.size() == 1) {
            s.iccid = words[0];
        } else if (keyword == "network") {
            // The operator name is all that follows the second word, quotes removed.
            const auto [mcc, afterMcc] = SplitWord(rest);
            const auto [mnc, name] = SplitWord(afterMcc);
            if (name.empty() || mcc.size() != 3 || !ParseInt(mcc, &number) ||
                !ParseInt(mnc, &number)) {
                return "network takes <MCC> <MNC> \"<operator name>\"";
            }
            s.mcc = mcc;
            s.mnc = mnc;
            s.operatorName = Unquote(name);
        } else if (keyword == "tech") {
            const auto tech = ParseTech(rest);
            if (!tech) {
                return "tech takes 2G, 3G, 4G, searching or limited";
            }
            s.tech = *tech;
        } else if (keyword == "signal") {
            if (!ParseSignal(rest, &s.signalDbm)) {
                return "signal " + kSignalError;
            }
        } else if (keyword == "radio") {
            const auto on = ParseOnOff(rest);
            if (!on) {
                return "radio takes on or off";
            }
            s.radioOn = *on;
        } else if (keyword == "manufacturer") {
            s.manufacturer = rest;
        } else if (keyword == "model") {
            s.model = rest;
        } else if (keyword == "revision") {
            s.revision = rest;
        } else if (keyword == "imei" && words.size() == 1) {
            s.imei = words[0];
        } else if (keyword == "ping-apns") {
            s.pingApns = words;
            // A lone "none" empties the list, as a line with nothing after the keyword would.
            if (s.pingApns.size() == 1 && s.pingApns[0] == "none") {
                s.pingApns.clear();
            }
        } else if (keyword == "ping-format") {
            if (rest != "spaced" && rest != "compact") {
                return "ping-format takes spaced or compact";
            }
            s.pingCompact = rest == "compact";
        } else if (keyword == "ping") {
            if (rest != "answer" && rest != "refuse") {
                return "ping takes answer or refuse";
            }
            s.pingRefused = rest == "refuse";
        } else if (keyword == "ping-rtt" || keyword == "ping-timeout" || keyword == "latency") {
            if (!ParseInt(rest, &number) || number < 0) {
                return keyword + " takes milliseconds";
            }
            (keyword == "ping-rtt"  ? s.pingRttMs
             : keyword == "latency" ? s.latencyMs
                                    : s.pingTimeoutMs) = number;
        } else if (keyword == "split") {
            // A split needs at least one piece and a non-negative pause: "split 3 50" gives
            // splitParts 3 and splitPauseMs 50.
            if (words.size() != 2 || !ParseInt(words[0], &s.splitParts) || s.splitParts < 1 ||
                !ParseInt(words[1], &s.splitPauseMs) || s.splitPauseMs < 0) {
                return "split takes <pieces> <pause ms>";
            }
        } else if (keyword == "reply") {
            // The separator needs a blank on each side. "reply AT+CSQ => \r\n+CSQ: 20,99\r\n"
            // files the unescaped text under "AT+CSQ", and each further reply for that command is
            // appended after it.
            const auto arrow = rest.find(" => ");
            if (arrow == std::string::npos) {
                return "reply takes <command> => <text>";
            }
            s.replies[Trim(rest.substr(0, arrow))].push_back(Unescape(rest.substr(arrow + 4)));
        } else if (keyword == "unplug-on" && !rest.empty()) {
            s.unplugOnCommand = rest;
        } else if (keyword == "network-side" && !rest.empty()) {
            s.networkSide = rest;
        } else if (keyword == "sms") {
            const auto sms = ParseSms(rest);
            if (!sms) {
                return kSmsError;
            }
            s.messages.push_back(*sms);
        } else if (keyword == "ussd") {
            return UssdLine(s, words, rest);
        } else if (keyword == "at") {
            return TimedLine(s, rest);
        } else if (keyword == "dial") {
            return DialLine(s, words);
        } else if (keyword == "hangup") {
            if (rest != "ok" && rest != "fail") {
                return "hangup takes ok or fail";
            }
            s.hangUpFails = rest == "fail";
        } else if (keyword == "driver") {
            if (rest == "module") {
                s.driver = PortDriver::Module;
            } else if (rest == "generic") {
                s.driver = PortDriver::Generic;
            } else if (rest == "none") {
                s.driver = PortDriver::None;
            } else {
                return "driver takes module, generic or none";
            }
        } else if (keyword == "rates") {
            int rx = 0;
            int tx = 0;
            // The line takes two or four words: the rates, then optionally the byte counts already
            // moved at the start. Rates are read as int so that a negative one is refused before
            // the unsigned cast.
            if ((words.size() != 2 && words.size() != 4) || !ParseInt(words[0], &rx) ||
                !ParseInt(words[1], &tx) || rx < 0 || tx < 0 ||
                (words.size() == 4 && (!ParseUnsigned(words[2], &s.rxBytesAtStart) ||
                                       !ParseUnsigned(words[3], &s.txBytesAtStart)))) {
                return "rates takes <received bytes/s> <sent bytes/s> [<received bytes> <sent "
                       "bytes> at the start]";
            }
            s.rxBytesPerSecond = static_cast<unsigned>(rx);
            s.txBytesPerSecond = static_cast<unsigned>(tx);
        } else {
            return "unknown or incomplete line '" + keyword + "'";
        }
        return {};
    }

  private:
    // Each action's argument is checked as it would be on its own line but stored as text; only
    // send's argument is unescaped here. unplug, replug, drop and end keep whatever follows them
    // unchecked.
    static std::string TimedLine(Scenario& s, const std::string& rest) {
        const auto [when, actionText] = SplitWord(rest);
        TimedAction action;
        // atSeconds must be a non-negative number no later than kLatestActionSeconds: "at 2.5 tech
        // 3G" gives atSeconds 2.5, action "tech" and argument "3G".
        if (!ParseDouble(when, &action.atSeconds) || action.atSeconds > kLatestActionSeconds) {
            return "at takes <seconds> (0 to 10000000) <action>";
        }
        auto [name, argument] = SplitWord(actionText);
        action.action = name;
        int number = 0;
        if (name == "signal") {
            if (!ParseSignal(argument, &number)) {
                return "at ... signal " + kSignalError;
            }
        } else if (name == "tech") {
            if (!ParseTech(argument)) {
                return "at ... tech takes 2G, 3G, 4G, searching or limited";
            }
        } else if (name == "radio") {
            if (!ParseOnOff(argument)) {
                return "at ... radio takes on or off";
            }
        } else if (name == "send") {
            argument = Unescape(argument);
        } else if (name == "sms") {
            if (!ParseSms(argument)) {
                return "at ... " + kSmsError;
            }
        } else if (name != "unplug" && name != "replug" && name != "drop" && name != "end") {
            return "unknown action '" + name + "'";
        }
        action.argument = argument;
        s.timeline.push_back(action);
        return {};
    }

    static std::string UssdLine(Scenario& s, const std::vector<std::string>& words,
                                const std::string& rest) {
        const std::string usage =
            "ussd takes <code> [after <seconds>] answer|ask <text>, <code> error or <code> silent";
        // The code may hold only digits, '*' and '#', and must be followed by at least one word.
        if (words.size() < 2 || words[0].find_first_not_of("0123456789*#") != std::string::npos) {
            return usage;
        }
        UssdBehaviour behaviour;
        std::string after = Trim(rest.substr(words[0].size()));
        double seconds = 0;
        // With after, four words are the least: code, after, seconds and kind. For "*100# after
        // 2.5 answer Balance 5", after drops "after 2.5", delayMs is 2500 and text "Balance 5".
        // The int cast truncates, so 0.0015 seconds gives 1 ms.
        if (words[1] == "after") {
            if (words.size() < 4 || !ParseDouble(words[2], &seconds) || seconds > 600) {
                return usage;
            }
            behaviour.delayMs = static_cast<int>(seconds * 1000);
            after = SplitWord(SplitWord(after).second).second;
        }
        const auto [kind, text] = SplitWord(after);
        if (kind == "answer" || kind == "ask") {
            behaviour.kind =
                kind == "answer" ? UssdBehaviour::Kind::Answer : UssdBehaviour::Kind::Ask;
            // Quotes come off before escapes are resolved, so an escaped quote inside the text
            // survives as a quote.
            behaviour.text = Unescape(Unquote(text));
        } else if (kind == "error" && text.empty()) {
            behaviour.kind = UssdBehaviour::Kind::Error;
        } else if (kind == "silent" && text.empty()) {
            behaviour.kind = UssdBehaviour::Kind::Silent;
        } else {
            return usage;
        }
        // A later line for the same code replaces this one.
        s.ussd[words[0]] = behaviour;
        return {};
    }

    static std::string DialLine(Scenario& s, const std::vector<std::string>& words) {
        int state = 0;
        int error = 0;
        // connect restores the default behaviour. refuse needs an error above 0 and keeps state 0;
        // fail needs a state of 0 or more and an error above 0.
        if (words.size() == 1 && words[0] == "connect") {
            s.dial = {};
        } else if (words.size() == 2 && words[0] == "refuse" && ParseInt(words[1], &error) &&
                   error > 0) {
            s.dial = {DialBehaviour::Kind::Refuse, 0, static_cast<unsigned>(error)};
        } else if (words.size() == 3 && words[0] == "fail" && ParseInt(words[1], &state) &&
                   ParseInt(words[2], &error) && state >= 0 && error > 0) {
            s.dial = {DialBehaviour::Kind::FailAt, static_cast<unsigned>(state),
                      static_cast<unsigned>(error)};
        } else {
            return "dial takes connect, refuse <error> or fail <state> <error>";
        }
        return {};
    }
};

}  // namespace

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        switch (c) {
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case '0':
                out += '\0';
                break;
            case 'x': {
                // Exactly two hexadecimal digits; anything else (a sign, one digit) is an x.
                const auto hex = [&](std::size_t at) {
                    return at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at]));
                };
                // \x1A gives the byte 0x1A. \x1 at the end, or \x-1, gives x followed by the rest
                // as written.
                if (hex(i + 1) && hex(i + 2)) {
                    out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else {
                    out += 'x';
                }
                break;
            }
            default:
                out += c;
                break;
        }
    }
    return out;
}

std::optional<ScenarioSms> ParseSms(const std::string& text) {
    const auto [sender, rest] = SplitWord(text);
    // A number: up to 20 digits, '+' first for an international one; a name (not digits and
    // '+' only): up to 11 characters of the default alphabet (what the address field holds).
    const std::string digits = sender.substr(sender.rfind('+', 0) == 0 ? 1 : 0);
    const bool name = sender.find_first_not_of("+0123456789") != std::string::npos;
    const auto septets = ToGsmAlphabet(sender);
    if (rest.empty() ||
        (!name &&
         (digits.empty() || digits.size() > 20 || digits.find('+') != std::string::npos)) ||
        (name && (!septets || septets->size() > 11))) {
        return std::nullopt;
    }
    ScenarioSms sms{sender, std::nullopt, rest};
    // A first word that has the shape of a time must be one.
    const auto [first, after] = SplitWord(rest);
    // When the stamp parses and text follows it, the text is what comes after the stamp. A stamp
    // without text, or one ParseStamp refuses, refuses the whole message; any other first word
    // stays part of the text.
    if (first.size() == 25 && first[4] == '-' && first[10] == 'T') {
        sms.stamp = ParseStamp(first);
        if (!sms.stamp || after.empty()) {
            return std::nullopt;
        }
        sms.text = after;
    }
    sms.text = Unescape(Unquote(sms.text));
    return sms;
}

// number counts every line, blank and comment ones too, so a message names the line as it stands
// in the file.
ScenarioResult ParseScenario(const std::string& text) {
    Scenario scenario;
    Parser parser;
    std::istringstream in(text);
    int number = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++number;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const auto [keyword, rest] = SplitWord(line);
        const std::string error = parser.Line(scenario, keyword, rest);
        if (!error.empty()) {
            return {std::nullopt, "line " + std::to_string(number) + ": " + error};
        }
    }
    return {scenario, {}};
}

ScenarioResult LoadScenarioFile(const std::string& path) {
    // Binary mode keeps carriage returns, which Trim then strips from each line.
    std::ifstream file(PathFromUtf8(path), std::ios::binary);
    if (!file) {
        return {std::nullopt, "cannot read " + path};
    }
    std::ostringstream text;
    text << file.rdbuf();
    return ParseScenario(text.str());
}

}  // namespace sim
