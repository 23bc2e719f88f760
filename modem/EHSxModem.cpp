#include "modem/EHSxModem.h"

#include <atomic>

#include "dialup/DialUpState.h"
#include "modem/AtCommand.h"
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
    if (!m_serial.Open(m_strPortName)) {
        return false;
    }
    m_apnSearch.Restart();
    SendCommand("ATE0\r\n");
    if (!m_strSimPin.empty()) {
        // A PIN that could change the command is not sent; the SIM then asks for it again.
        if (const auto pin = FormatAtCommand("AT+CPIN=\"%S\"\r\n", m_strSimPin)) {
            SendCommand(*pin);
        }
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

void CEHSxModem::Poll() {
    const int counter = g_nPollCounter.load();
    if (m_bSignalPolling && counter == 0) {
        SendCommand("AT+CSQ\r\n");
    }
    g_nPollCounter = (counter + 1) % 5;

    // A ping that the module never answers must not hold the search for ever.
    bool overdue = false;
    {
        std::lock_guard lock(m_trialMutex);
        overdue = m_pingTrialStart &&
                  std::chrono::steady_clock::now() - *m_pingTrialStart > m_pingTrialLimit;
    }
    if (overdue && EndPingTrial()) {
        if (m_serial.LastCommand() == PingCommand()) {
            // The unanswered ping still blocks the queue.
            m_serial.ClearLastCommand();
            m_serial.CommandDone();
        }
        AskForNumericOperator();
    }
}

std::string CEHSxModem::PingCommand() {
    std::string target = AppProfile().GetProfileString(kSectionConfig, kValuePingTarget);
    if (!IsIpv4Address(target)) {
        target = kDefaultPingTarget;
    }
    return "AT^SISX=\"Ping\",0," + target + ",4,2000\r\n";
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
        {
            std::lock_guard lock(m_trialMutex);
            m_pingTrialStart = std::chrono::steady_clock::now();
        }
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
    std::lock_guard lock(m_trialMutex);
    const bool pending = m_pingTrialStart.has_value();
    m_pingTrialStart.reset();
    return pending;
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
