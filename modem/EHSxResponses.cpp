// How the ELS62 dialogue reads each answer line of the module.

#include <algorithm>
#include <cctype>
#include <string_view>

#include "modem/AtCommand.h"
#include "modem/EHSxModem.h"
#include "modem/ModemEvents.h"
#include "modem/ResponseFields.h"
#include "stores/AppProfile.h"
#include "stores/Settings.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The statistics line of the ping, as the module writes it with or without blanks.
constexpr const char* kPingStatistics = "^SISX: \"Ping\", 2, 0, 4,";
constexpr const char* kPingStatisticsCompact = "^SISX: \"Ping\",2,0,4,";

// A quoted MCC and MNC of five or six digits. A line cut short by a pause in the module's
// output would otherwise start the APN search with a wrong network and use it up for this start.
bool IsWholeNetworkCode(const std::string& field) {
    if (field.size() < 7 || field.size() > 8 || field.front() != '"' || field.back() != '"') {
        return false;
    }
    return std::all_of(field.begin() + 1, field.end() - 1,
                       [](char c) { return c >= '0' && c <= '9'; });
}

std::string WithoutQuotes(std::string text) {
    std::erase(text, '"');
    return text;
}

// "+NAME: ..." or "^NAME: ...": the form of another command's result or of a report, which is
// never the bare answer of an identity command.
bool HasResultPrefix(const std::string& line) {
    if (line.size() < 3 || (line[0] != '+' && line[0] != '^')) {
        return false;
    }
    std::size_t i = 1;
    while (i < line.size() &&
           (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) {
        ++i;
    }
    return i > 1 && i < line.size() && line[i] == ':';
}

// The SIM waits for this code: "+CPIN: SIM PIN" exactly, not SIM PIN2; "+CPIN: SIM PUK" not
// SIM PUK2.
bool AsksFor(const std::string& line, std::string_view answer) {
    const std::size_t at = line.find(answer);
    if (at == std::string::npos) {
        return false;
    }
    const std::size_t after = at + answer.size();
    return after == line.size() || std::isspace(static_cast<unsigned char>(line[after]));
}

}  // namespace

void CEHSxModem::OnResponseLine(const std::string& line) {
    const std::string last = m_serial.LastCommand();
    const auto lastIs = [&](const char* command) { return Contains(last, command); };
    // The model, IMEI and revision answers are bare lines: a report or result that arrives
    // while they are asked for is not taken for them (and the real answer is not lost).
    const auto identityAsked = [&](const char* command) {
        return lastIs(command) && !HasResultPrefix(line);
    };

    if (Contains(line, "ATE0")) {
        return;  // the module's echo of the first command of a start
    }
    if (StartsWith(line, "OK")) {
        FinishCommand();
        AfterFinalResult(last);
    } else if (StartsWith(line, "ERROR") || StartsWith(line, "+CME ERROR") ||
               StartsWith(line, "+CMS ERROR")) {
        // Extended error reports end a command as plain ERROR does.
        OnError(line);
        FinishCommand();
        AfterFinalResult(last);  // a module that cannot count still has the SIM's question
    } else if (StartsWith(line, "+CFUN:")) {
        OnFunctionality(line);
    } else if (Contains(line, kPingStatistics) || Contains(line, kPingStatisticsCompact)) {
        OnPingResult(line);
    } else if (Contains(line, "+CREG:")) {
        OnRegistration(line);
    } else if (lastIs("AT+CGMI")) {
        m_serial.ClearLastCommand();
        OnManufacturer(line);
    } else if (Contains(line, "+CIEV: rssi,") || Contains(line, "^SIND: rssi,1,")) {
        OnRssiIndicator(line);
    } else if (identityAsked("AT+CGMM")) {
        m_serial.ClearLastCommand();
        OnModel(line);
    } else if (identityAsked("AT+GSN")) {
        m_serial.ClearLastCommand();
        OnImei(line);
    } else if (identityAsked("AT+CGMR")) {
        m_serial.ClearLastCommand();
        OnRevision(line);
    } else if (Contains(line, "+CCID:")) {
        OnIccid(line);
    } else if (Contains(line, "+CSQ:")) {
        OnSignalQuality(line);
    } else if (Contains(line, "+CGDCONT:")) {
        OnPdpContext(line);
    } else if (Contains(line, "+COPS:")) {
        OnOperator(line);
    } else if (AsksFor(line, "+CPIN: SIM PIN")) {
        OnPinRequired(line);
    } else if (AsksFor(line, "+CPIN: SIM PUK")) {
        OnPukRequired(line);
    } else if (StartsWith(line, "^SPIC:")) {
        OnCodeAttempts(line);
    } else if (StartsWith(line, "^SMONI:")) {
        OnCellMonitor(line);
    }
}

void CEHSxModem::FinishCommand() {
    m_serial.ClearLastCommand();
    m_serial.CommandDone();
}

void CEHSxModem::OnError(const std::string&) {
    const std::string last = m_serial.LastCommand();
    if (Contains(last, "AT+CPIN?")) {
        ClearCommands();
        SendEvent(MODEM_EVENT_NO_SIM);
    } else if (IsPingCommand(last) && EndPingTrial()) {
        AskForNumericOperator();  // a refused ping fails the candidate
    }
}

void CEHSxModem::OnFunctionality(const std::string& line) {
    const std::string value = GetValueAfter(line, "+CFUN:");
    if (!value.empty() && ReadNumber(value) == 4) {
        ClearCommands();
        SendEvent(MODEM_EVENT_RADIO_OFF);
    }
}

void CEHSxModem::OnPingResult(const std::string& line) {
    if (m_serial.LastCommand() != PingCommand() || !EndPingTrial()) {
        return;
    }
    const char* prefix = Contains(line, kPingStatistics) ? kPingStatistics : kPingStatisticsCompact;
    const std::string value = GetValueAfter(line, prefix);
    if (value.empty() || ReadNumber(value) <= 0) {
        AskForNumericOperator();
        return;
    }
    IProfile& profile = AppProfile();
    const std::string apn = profile.GetProfileString(kSectionApn, kValueApn);
    const std::string user = profile.GetProfileString(kSectionApn, kValueUser);
    // The candidate's password was saved for this run before its trial.
    const std::string password = LoadStoredPassword(StopToken()).value_or("");
    profile.WriteProfileInt(kSectionApn, kValuePass, 1);
    if (const auto context = FormatAtCommand("AT+CGDCONT=1,\"IPV4V6\",\"%S\"\r\n", apn)) {
        SendCommand(*context);
    }
    SendApnEvents(apn, user, password);
}

void CEHSxModem::OnRegistration(const std::string&) {
    SendCommandOnce("AT^SMONI\r\n");
    SendCommandOnce("AT+COPS?\r\n");
}

void CEHSxModem::OnManufacturer(const std::string& line) {
    SendEvent(MODEM_EVENT_MANUFACTURER, line.substr(0, line.find_first_of(":,")));
}

void CEHSxModem::OnRssiIndicator(const std::string& line) {
    const auto fields = SplitFields(line, ",");
    const std::string* value = Field(fields, Contains(line, "^SIND: rssi,1,") ? 3 : 2);
    if (value == nullptr) {
        return;
    }
    if (m_nRadioTech == 2) {
        PostEvent(MODEM_EVENT_SIGNAL_LEVEL, ReadNumber(*value));
    } else {
        SendCommandOnce("AT^SMONI\r\n");  // 3G, 4G and unknown: the cell monitor has the level
    }
}

void CEHSxModem::SendField(const std::string& line, std::size_t n, int event) {
    const auto fields = SplitFields(line);
    if (const std::string* field = Field(fields, n)) {
        SendEvent(event, *field);
    }
}

void CEHSxModem::OnModel(const std::string& line) {
    SendField(line, 1, MODEM_EVENT_MODEL);
}

void CEHSxModem::OnImei(const std::string& line) {
    SendField(line, 1, MODEM_EVENT_IMEI);
}

void CEHSxModem::OnRevision(const std::string& line) {
    SendField(line, 1, MODEM_EVENT_FIRMWARE);
}

void CEHSxModem::OnIccid(const std::string& line) {
    const auto fields = SplitFields(line);
    const std::string* field = Field(fields, 2);
    if (field == nullptr) {
        return;
    }
    // Without the blank after the colon: older versions stored it, so stored values are
    // compared without theirs too.
    const std::string iccid = Trimmed(*field);
    if (m_storedSettings.joinable()) {
        return;  // a repeated report: the stored settings are in use already
    }
    SendEvent(MODEM_EVENT_ICCID, iccid);
    IProfile& profile = AppProfile();
    if (profile.GetProfileInt(kSectionApn, kValuePass) == 1 &&
        Trimmed(profile.GetProfileString(kSectionApn, kValueCcid)) == iccid) {
        m_storedSettings = std::jthread([this, iccid] { UseStoredSettings(iccid); });
        return;
    }
    SearchAnew(iccid);
}

void CEHSxModem::UseStoredSettings(const std::string& iccid) {
    const auto password = LoadStoredPassword(StopToken());
    if (StopToken().stop_requested()) {
        return;
    }
    IProfile& profile = AppProfile();
    const std::string apn = profile.GetProfileString(kSectionApn, kValueApn);
    // Settings whose password is not known (no keyring answered) or that cannot be sent to the
    // module safely do not count as working.
    if (password && ApplyApn(apn)) {
        SendApnEvents(apn, profile.GetProfileString(kSectionApn, kValueUser), *password);
        return;
    }
    SearchAnew(iccid);
}

void CEHSxModem::SearchAnew(const std::string& iccid) {
    IProfile& profile = AppProfile();
    profile.WriteProfileInt(kSectionApn, kValuePass, 0);
    profile.WriteProfileString(kSectionApn, kValueCcid, iccid);
    AskForNumericOperator();
}

void CEHSxModem::OnSignalQuality(const std::string& line) {
    const auto fields = SplitFields(line);
    if (const std::string* value = Field(fields, 2)) {
        PostEvent(MODEM_EVENT_SIGNAL_LEVEL, LevelOfSignalQuality(ReadNumber(*value)));
    }
}

void CEHSxModem::OnPdpContext(const std::string& line) {
    const auto fields = SplitFields(line);
    const std::string* context = Field(fields, 2);
    if (context == nullptr || context->size() < 2 || (*context)[1] != '1') {
        return;
    }
    const std::string* apn = Field(fields, 4);
    SendEvent(MODEM_EVENT_APN, apn ? std::optional<std::string>(*apn) : std::nullopt);
}

void CEHSxModem::OnOperator(const std::string& line) {
    const auto fields = SplitFields(line);
    const std::string* mode = Field(fields, 2);
    if (mode == nullptr || ReadNumber(*mode) != 0) {
        return;  // manual and other modes are not shown
    }
    const std::string* format = Field(fields, 3);
    const std::string* name = Field(fields, 4);
    if (format == nullptr || name == nullptr) {
        return;
    }
    const int formatNumber = ReadNumber(*format);
    if (formatNumber == 0) {
        SendEvent(MODEM_EVENT_OPERATOR, *name);
    } else if (formatNumber == 2 && IsWholeNetworkCode(*name)) {
        const std::string network = WithoutQuotes(*name);
        FindApn(network.substr(0, 3), network.substr(3));
    }
}

void CEHSxModem::OnPinRequired(const std::string&) {
    AskForCode(MODEM_EVENT_PIN_REQUIRED);
}

void CEHSxModem::OnPukRequired(const std::string&) {
    AskForCode(MODEM_EVENT_PUK_REQUIRED);
}

void CEHSxModem::OnCodeAttempts(const std::string& line) {
    const auto fields = SplitFields(line);
    if (const std::string* attempts = Field(fields, 2)) {
        m_nCodeAttempts = ReadNumber(*attempts);
    }
}

void CEHSxModem::OnCellMonitor(const std::string& line) {
    if (Contains(line, "Searching") || Contains(line, "SEARCH") || Contains(line, "LIMSRV")) {
        m_nRadioTech = 0;
        PostEvent(MODEM_EVENT_SIGNAL_LEVEL, 0);
        PostEvent(MODEM_EVENT_NETWORK_TYPE, 0);
        return;
    }
    const auto fields = SplitFields(line);
    const std::string* tech = Field(fields, 2);
    if (tech == nullptr) {
        return;
    }
    if (Contains(*tech, "2G")) {
        m_nRadioTech = 2;
        PostEvent(MODEM_EVENT_NETWORK_TYPE, 1);
    } else if (Contains(*tech, "3G")) {
        m_nRadioTech = 3;
        PostEvent(MODEM_EVENT_NETWORK_TYPE, 2);
        const std::string* rscp = Field(fields, 6);
        if (rscp != nullptr && ReadNumber(*rscp) != 0) {
            PostEvent(MODEM_EVENT_SIGNAL_LEVEL, LevelOfRscp(ReadNumber(*rscp)));
        }
    } else if (Contains(*tech, "4G")) {
        m_nRadioTech = 4;
        PostEvent(MODEM_EVENT_NETWORK_TYPE, 3);
        if (const std::string* rsrp = Field(fields, 14)) {
            PostEvent(MODEM_EVENT_SIGNAL_LEVEL, LevelOfRsrp(ReadNumber(*rsrp)));
        }
    }
}

void CEHSxModem::OnApnNotFound() {
    SendEvent(MODEM_EVENT_APN_NOT_FOUND);
}

void CEHSxModem::OnHardware(const std::string& line) {
    SendField(line, 2, MODEM_EVENT_HARDWARE);
}
