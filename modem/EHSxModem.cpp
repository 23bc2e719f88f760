#include "modem/EHSxModem.h"

#include <algorithm>
#include <atomic>

#include "modem/AtCommand.h"
#include "modem/DialUpState.h"
#include "modem/ModemEvents.h"
#include "stores/AppProfile.h"
#include "stores/Settings.h"

namespace {

// Shared by every modem object of the process and never reset: the signal request goes out on
// every fifth worker tick while polling is on.
std::atomic<int> g_nPollCounter{0};

// A dotted IPv4 address: the target stands unquoted in the ping command.
bool IsIpv4Address(const std::string& text) {
    int parts = 0;
    std::size_t digits = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            if (++digits > 3) {
                return false;
            }
        } else if (c == '.' && digits > 0) {
            ++parts;
            digits = 0;
        } else {
            return false;
        }
    }
    return parts == 3 && digits > 0;
}

}  // namespace

CEHSxModem::CEHSxModem(std::string portName, std::unique_ptr<ISerialPort> port)
    : CModem(std::move(portName), std::move(port)) {}

bool CEHSxModem::Start(IModemEventTarget* pOwner) {
    m_pOwnerWnd = pOwner;
    m_serial.m_pReceiver = this;
    CreatePhonebookEntry();
    g_pNotifyWnd = pOwner;
    const auto opened = m_serial.Open(m_strPortName);
    m_bPortInUse = opened == ISerialPort::OpenResult::InUse;
    if (opened != ISerialPort::OpenResult::Opened) {
        return false;
    }
    m_apnSearch.Restart();
    SendCommand("ATE0\r\n");
    // Only codes of the SIM's form go into the command; the window checks them before they get
    // here, so anything else is a code that was never typed.
    if (IsSimCode(m_strSimPuk) && IsSimCode(m_strNewPin)) {
        SendCommand("AT+CPIN=\"" + m_strSimPuk + "\",\"" + m_strNewPin + "\"\r\n");
    } else if (IsSimCode(m_strSimPin)) {
        SendCommand("AT+CPIN=\"" + m_strSimPin + "\"\r\n");
    }
    for (const char* command :
         {"AT+CGMI\r\n", "AT+CGMM\r\n", "AT+CGMR\r\n", "AT+GSN\r\n", "AT+CPIN?\r\n", "AT+CFUN?\r\n",
          "AT+CREG=2\r\n", "AT+COPS=0\r\n", "AT+COPS?\r\n", "AT+CREG?\r\n", "AT^SIND=rssi,1\r\n",
          "AT+CCID\r\n", "AT^SCTM=1\r\n"}) {
        SendCommand(command);
    }
    StartWorker();
    return true;
}

void CEHSxModem::Stop() {
    CModem::Stop();  // its stop ends a wait for the stored password, and the reader is gone
    if (m_storedSettings.joinable()) {
        m_storedSettings.join();
    }
}

void CEHSxModem::Poll() {
    const int counter = g_nPollCounter.load();
    if (SignalPolling() && counter == 0) {
        SendCommand("AT+CSQ\r\n");
    }
    g_nPollCounter = (counter + 1) % 5;
    AbandonOverdueCommand();
}

bool CEHSxModem::NeedsPoll() const {
    // A command under way may have to be given up on.
    return SignalPolling() || m_serial.HasCommands();
}

std::chrono::milliseconds CEHSxModem::LimitOf(const std::string& command) const {
    if (IsPingCommand(command)) {
        return m_pingTrialLimit;
    }
    if (command.rfind("AT+COPS=", 0) == 0) {
        return std::max<std::chrono::milliseconds>(m_commandLimit, kNetworkCommandLimit);
    }
    return m_commandLimit;
}

void CEHSxModem::AbandonOverdueCommand() {
    const auto outstanding = m_serial.OutstandingCommand();
    if (!outstanding || std::chrono::steady_clock::now() - outstanding->writtenAt <=
                            LimitOf(outstanding->command)) {
        return;
    }
    if (IsPingCommand(outstanding->command)) {
        // Its statistics line may be arriving this moment: only one of the two ends the trial.
        if (EndPingTrial()) {
            m_serial.AbandonCommand(outstanding->serial);
            AskForNumericOperator();
        }
        return;
    }
    if (m_serial.AbandonCommand(outstanding->serial)) {
        AfterFinalResult(outstanding->command);
    }
}

void CEHSxModem::AfterFinalResult(const std::string& command) {
    if (m_bCountAfterFinal.exchange(false)) {
        SendCommand("AT^SPIC\r\n");
    } else if (command.find("AT^SPIC") != std::string::npos) {
        RaiseCodeRequest();  // with the attempts its answer gave, if any
    }
}

void CEHSxModem::AskForCode(int event) {
    // The question usually comes as the answer to AT+CPIN?, whose final result is still to
    // come: the counter is asked for after it, or that result would finish the counter's
    // command instead.
    const bool finalResultDue = m_serial.OutstandingCommand().has_value();
    ClearCommands();
    m_nCodeAttempts = -1;
    m_nPendingCodeEvent = event;
    if (finalResultDue) {
        m_bCountAfterFinal = true;
    } else {
        SendCommand("AT^SPIC\r\n");
    }
}

void CEHSxModem::RaiseCodeRequest() {
    if (const int event = m_nPendingCodeEvent.exchange(0); event != 0) {
        PostEvent(MODEM_EVENT_CODE_ATTEMPTS, m_nCodeAttempts);
        SendEvent(event);
    }
}

std::string CEHSxModem::PingCommand() {
    std::string target = AppProfile().GetProfileString(kSectionConfig, kValuePingTarget);
    if (!IsIpv4Address(target)) {
        target = kDefaultPingTarget;
    }
    return std::string(kPingCommandPrefix) + ",0," + target + ",4,2000\r\n";
}

void CEHSxModem::FindApn(const std::string& mcc, const std::string& mnc) {
    for (;;) {
        const auto candidate = m_apnSearch.FindNext(mcc, mnc);
        if (!candidate) {
            OnApnNotFound();
            return;
        }
        const auto apn = FormatAtCommand("AT^SICS=0,apn,\"%S\"\r\n", candidate->apn);
        const auto user = FormatAtCommand("AT^SICS=0,user,\"%S\"\r\n", candidate->user);
        const auto password = FormatAtCommand("AT^SICS=0,passwd,\"%S\"\r\n", candidate->password);
        const auto context = FormatAtCommand("AT+CGDCONT=1,\"IPV4V6\",\"%S\"\r\n", candidate->apn);
        if (!apn || !user || !password || !context) {
            continue;  // a candidate that cannot be sent safely counts as failed
        }
        m_bPingTrialPending = true;
        SendCommand("AT^SICS=0,conType,none\r\n");
        SendCommand("AT^SICS=0,conType,GPRS0\r\n");
        SendCommand(*apn);
        SendCommand(*user);
        SendCommand(*password);
        SendCommand(PingCommand());
        IProfile& profile = AppProfile();
        profile.WriteProfileString(kSectionApn, kValueUser, candidate->user);
        SaveStoredPassword(candidate->password);
        profile.WriteProfileString(kSectionApn, kValueApn, candidate->apn);
        return;
    }
}

bool CEHSxModem::EndPingTrial() {
    return m_bPingTrialPending.exchange(false);
}

void CEHSxModem::AskForNumericOperator() {
    SendCommand("AT+COPS=0,2\r\n");
    SendCommand("AT+COPS?\r\n");
    SendCommand("AT+COPS=0,0\r\n");
}

void CEHSxModem::SendApnEvents(const std::string& apn, const std::string& user,
                               const std::string& password) {
    SendEvent(MODEM_EVENT_APN, apn);
    SendEvent(MODEM_EVENT_USER_NAME, user);
    SendEvent(MODEM_EVENT_PASSWORD, password);
}
