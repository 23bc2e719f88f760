// The window's side of the dial-up connection: Connect and Disconnect, the automatic dial, the
// dial's progress, the live statistics, Apply, and one traffic record per connection.

#include "dialup/DialUp.h"
#include "dialup/RasApi.h"
#include "modem/AtCommand.h"
#include "modem/DialUpState.h"
#include "modem/ModemEvents.h"
#include "stores/AppProfile.h"
#include "stores/Settings.h"
#include "ui/ControlIds.h"
#include "ui/MyUmbrixDlg.h"
#include "ui/StatisticsText.h"

namespace {

// The status text of each progress state; nullptr leaves the status as it is.
const char* ProgressText(unsigned state) {
    switch (state) {
        case RASCS_OpenPort:
            return "Opening port";
        case RASCS_PortOpened:
            return "Port opened";
        case RASCS_ConnectDevice:
            return "Connecting";
        case RASCS_DeviceConnected:
            return "Device connected";
        case RASCS_AllDevicesConnected:
            return "Link established";
        case RASCS_Authenticate:
            return "Authenticating";
        case RASCS_AuthNotify:
            return "Authenticated";
        case RASCS_AuthRetry:
        case RASCS_RetryAuthentication:
            return "Retry authentication";
        case RASCS_AuthLinkSpeed:
            return "Link-speed calculation starting";
        case RASCS_AuthAck:
            return "Authentication acknowledged.";
        case RASCS_Authenticated:
            return "Authenticated";
        default:
            return nullptr;
    }
}

bool StoredSettingsWork() {
    return AppProfile().GetProfileInt(kSectionApn, kValuePass) == 1;
}

}  // namespace

void CMyUmbrixDlg::ShowDisconnected() {
    m_nConnectState = CONNSTATE_IDLE;
    m_view.SetText(IDC_CONNECT, "Connect");
    SetStatus("Disconnected");
    m_view.EnableControl(IDC_CONNECT, true);
}

void CMyUmbrixDlg::RestartReconnectTimer() {
    m_view.KillTimer(TIMER_RECONNECT);
    m_view.SetTimer(TIMER_RECONNECT, kReconnectPeriodMs);
}

bool CMyUmbrixDlg::Dial() {
    return m_pModem->Connect(kPhonebookEntryName, m_view.GetText(IDC_USER_NAME),
                             m_view.GetText(IDC_PASSWORD));
}

void CMyUmbrixDlg::OnBnClickedConnect() {
    if (m_nConnectState >= CONNSTATE_WAITING) {
        m_view.KillTimer(TIMER_RECONNECT);
        if (m_nConnectState == CONNSTATE_CONNECTED) {
            m_nConnectState = CONNSTATE_DISCONNECTING;
            SetStatus("Disconnecting");
            if (m_pModem && g_bRasConnected) {
                m_pModem->HangUp();
            }
        } else {
            // A dial that is under way runs on; if it connects, its notice brings the window
            // to the connected state all the same.
            m_nConnectState = CONNSTATE_IDLE;
            SetStatus("Disconnected");
            m_view.SetText(IDC_CONNECT, "Connect");
        }
        return;
    }
    OpenModem();
    if (!m_pModem) {
        SetStatus("No modem");
        return;
    }
    if (g_bRasConnected || g_bRasDialing) {
        return;
    }
    // The APN is no dial parameter (it lives in the module), but a dial without one is futile.
    if (m_view.GetText(IDC_APN).empty()) {
        MessageBox("Please enter APN!", "Error");
        ShowDetail();
        return;
    }
    if (Dial()) {
        m_nConnectState = CONNSTATE_CONNECTING;
        SetStatus("Connecting");
        m_view.EnableControl(IDC_CONNECT, false);
    }
}

void CMyUmbrixDlg::AutoConnect() {
    m_bAutoConnectPending = false;
    OpenModem();
    if (!m_pModem || g_bRasConnected || g_bRasDialing) {
        return;
    }
    if (Dial()) {
        m_nConnectState = CONNSTATE_CONNECTING;
        SetStatus("Connecting");
        RestartReconnectTimer();
        m_view.EnableControl(IDC_CONNECT, false);
    } else {
        m_view.SetText(IDC_CONNECT, "Disconnect");
        SetStatus("Waiting");
        m_nConnectState = CONNSTATE_WAIT_SIGNAL;
        m_pModem->m_bSignalPolling = 1;
        RestartReconnectTimer();
    }
}

void CMyUmbrixDlg::OnRasDialEvent(unsigned state, unsigned error) {
    if (const char* text = ProgressText(state)) {
        SetStatus(text);
    }
    if (state == RASCS_Connected) {
        OnRasConnected();
    } else if (state == RASCS_Disconnected) {
        OnRasDisconnected();
    }
    if (error != 0) {
        OnRasError(error);
    }
}

void CMyUmbrixDlg::OnRasConnected() {
    ShowConnected({});
    SaveWorkingApn();
}

void CMyUmbrixDlg::OnConnectionFoundAgain(const RasStatistics& totals) {
    // The earlier run's record holds the connection up to its end; this run's record counts
    // from now. The settings are the earlier run's, not proved by this one.
    ShowConnected(totals);
}

void CMyUmbrixDlg::ShowConnected(const RasStatistics& totalsBefore) {
    m_nConnectState = CONNSTATE_CONNECTED;
    m_view.KillTimer(TIMER_RECONNECT);
    m_view.SetText(IDC_CONNECT, "Disconnect");
    SetStatus("Connected");
    m_view.EnableControl(IDC_CONNECT, true);
    m_stConnectStart = GetLocalTime();
    m_dwBytesReceived = 0;
    m_dwBytesSent = 0;
    m_totalsBefore = totalsBefore;
    m_bConnectionOpen = true;
    m_journal.Begin(m_stConnectStart);
}

void CMyUmbrixDlg::SaveWorkingApn() {
    if (StoredSettingsWork()) {
        return;
    }
    IProfile& profile = AppProfile();
    profile.WriteProfileInt(kSectionApn, kValuePass, 1);
    profile.WriteProfileString(kSectionApn, kValueApn, m_view.GetText(IDC_APN));
    profile.WriteProfileString(kSectionApn, kValueUser, m_view.GetText(IDC_USER_NAME));
    SaveStoredPassword(m_view.GetText(IDC_PASSWORD));
}

void CMyUmbrixDlg::OnRasDisconnected() {
    if (m_nConnectState < CONNSTATE_WAITING) {
        ShowDisconnected();
    } else {
        // Ended without the user asking: start the modem afresh and wait for it.
        CloseModem();
        SetStatus("Waiting");
        m_view.SetText(IDC_SIGNAL, "");
        m_view.SetText(IDC_SIGNAL_PERCENT, "");
        m_nConnectState = CONNSTATE_WAITING;
        RestartReconnectTimer();
    }
    EndTrafficRecord();
}

void CMyUmbrixDlg::OnRasError(unsigned error) {
    // An attempt that never connected leaves no record; one that did gets its record once.
    EndTrafficRecord();
    if (m_nConnectState >= CONNSTATE_WAITING && StoredSettingsWork()) {
        // Settings known to work: a passing failure of the network, tried again in silence.
        m_nConnectState = CONNSTATE_WAITING;
        m_view.KillTimer(TIMER_RECONNECT);
        CloseModem();
        OpenModem();
        RestartReconnectTimer();
        return;
    }
    if (m_nConnectState != CONNSTATE_IDLE) {
        ShowDisconnected();
    }
    ShowRasError(error);
}

void CMyUmbrixDlg::ShowRasError(unsigned error) {
    MessageBox(DialUpErrorText(error), "Error");
}

void CMyUmbrixDlg::EndTrafficRecord() {
    if (!m_bConnectionOpen) {
        return;
    }
    m_bConnectionOpen = false;
    // No speed is left standing from a connection that is gone.
    m_view.SetText(IDC_RECV_SPEED, kNoSpeed);
    m_view.SetText(IDC_SEND_SPEED, kNoSpeed);
    m_stConnectEnd = GetLocalTime();
    m_journal.Record(m_stConnectStart, m_stConnectEnd, m_dwBytesReceived, m_dwBytesSent);
}

bool CMyUmbrixDlg::OnStatistics(int code, std::int64_t value) {
    switch (code) {
        case MODEM_EVENT_DURATION:
            m_view.SetText(IDC_DURATION, FormatDuration(value));
            break;
        case MODEM_EVENT_RECV_SPEED:
        case MODEM_EVENT_SEND_SPEED:
            // A tick of the monitor that was under way when the connection ended shows nothing.
            if (m_bConnectionOpen) {
                m_view.SetText(code == MODEM_EVENT_RECV_SPEED ? IDC_RECV_SPEED : IDC_SEND_SPEED,
                               FormatSpeed(value));
            }
            break;
        case MODEM_EVENT_RECV_BYTES:
        case MODEM_EVENT_SEND_BYTES:
            // A negative total changes neither the text nor the total kept for the record, which
            // counts from the connection's start in this run.
            if (const auto text = FormatMegabytes(value)) {
                const bool received = code == MODEM_EVENT_RECV_BYTES;
                m_view.SetText(received ? IDC_RECEIVED : IDC_SENT, *text);
                const auto total = static_cast<std::uint64_t>(value);
                const std::uint64_t before =
                    received ? m_totalsBefore.bytesRcved : m_totalsBefore.bytesXmited;
                (received ? m_dwBytesReceived : m_dwBytesSent) = total >= before ? total - before : 0;
                if (m_bConnectionOpen) {
                    m_journal.Update(m_dwBytesReceived, m_dwBytesSent);
                }
            }
            break;
        default:
            return false;
    }
    return true;
}

void CMyUmbrixDlg::OnBnClickedApply() {
    if (m_nConnectState != CONNSTATE_IDLE) {
        MessageBox("Please disconnect before APN setting", "Error");
        return;
    }
    const std::string apn = m_view.GetText(IDC_APN);
    const std::string user = m_view.GetText(IDC_USER_NAME);
    const std::string password = m_view.GetText(IDC_PASSWORD);
    // An APN that cannot stand in the module's command is neither sent nor stored.
    if (!apn.empty() && !FormatAtCommand("AT+CGDCONT=1,\"IPV4V6\",\"%S\"\r\n", apn)) {
        MessageBox(
            "The APN may not hold quotes or control characters and has at most 101 characters.",
            "Error");
        return;
    }
    if (!apn.empty() && m_pModem) {
        m_pModem->ApplyApn(apn);
    }
    IProfile& profile = AppProfile();
    profile.WriteProfileInt(kSectionApn, kValuePass, 0);
    profile.WriteProfileString(kSectionApn, kValueUser, user);
    SaveStoredPassword(password);
    profile.WriteProfileString(kSectionApn, kValueApn, apn);
}
