// The window's side of the dial-up connection: Connect and Disconnect, the automatic dial, the
// dial's progress, the live statistics, Apply, and one traffic record per connection.

#include "dialup/DialUp.h"
#include "dialup/RasApi.h"
#include "modem/AtCommand.h"
#include "modem/DialUpState.h"
#include "modem/ModemEvents.h"
#include "stores/AppProfile.h"
#include "stores/Settings.h"
#include "stores/TrafficHistory.h"
#include "ui/ControlIds.h"
#include "ui/ModemDriver.h"
#include "ui/ModemTexts.h"
#include "ui/MyUmbrixDlg.h"
#include "ui/StatisticsText.h"

namespace {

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
    if (m_bNoDialUpDevice) {
        MessageBox(kModemDriverMissing, "Error");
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
    if (!ConnectAnyway()) {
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
    if (!m_pModem || m_bNoDialUpDevice || g_bRasConnected || g_bRasDialing ||
        AllowanceStopsAutoDial()) {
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
        m_pModem->SetSignalPolling(true);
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
    Notify(kValueNotifyConnected,
           m_strTipOperator.empty() ? "Connected" : "Connected to " + m_strTipOperator);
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
    m_connection.Open(GetLocalTime(), totalsBefore.bytesRcved, totalsBefore.bytesXmited);
    ShowRunningConnection();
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
        if (LookAtAllowance().stopsDialling) {
            SetStatus(kAllowanceUsedUpStatus);  // why it was hung up, and stays so
        }
    } else {
        if (m_connection.IsOpen()) {
            TellDropped();  // a dial that never connected drops nothing
        }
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
    const bool wasUp = m_connection.IsOpen();
    EndTrafficRecord();
    if (m_nConnectState >= CONNSTATE_WAITING && StoredSettingsWork()) {
        // Settings known to work: a passing failure of the network, tried again in silence.
        if (wasUp) {
            TellDropped();
        }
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
    if (!m_connection.IsOpen()) {
        return;
    }
    // No speed is left standing from a connection that is gone.
    m_shownStatistics.recvSpeed.reset();
    m_shownStatistics.sendSpeed.reset();
    m_bStatisticsBehind = true;
    ShowStatistics();
    m_connection.End(GetLocalTime());
    ShowRunningConnection();  // none: its record takes its place
}

void CMyUmbrixDlg::ShowRunningConnection() {
    GetTrafficHistory().SetRunning(m_connection.SoFar(GetLocalTime()));
}

void CMyUmbrixDlg::OnStatistics(const ConnectionStatistics& statistics) {
    ShownStatistics& shown = m_shownStatistics;
    shown.duration = statistics.durationSeconds;
    // A tick of the monitor that was under way when the connection ended shows no speed.
    if (m_connection.IsOpen()) {
        shown.recvSpeed = statistics.recvSpeed;
        shown.sendSpeed = statistics.sendSpeed;
    }
    // A negative total changes neither the text nor the total kept for the record.
    bool totals = false;
    if (statistics.bytesReceived >= 0) {
        shown.received = statistics.bytesReceived;
        m_connection.SetReceived(static_cast<std::uint64_t>(statistics.bytesReceived));
        totals = true;
    }
    if (statistics.bytesSent >= 0) {
        shown.sent = statistics.bytesSent;
        m_connection.SetSent(static_cast<std::uint64_t>(statistics.bytesSent));
        totals = true;
    }
    if (totals && m_connection.IsOpen()) {
        ShowRunningConnection();
    }
    m_bStatisticsBehind = true;
    ShowStatistics();
    LookAtAllowance();
}

void CMyUmbrixDlg::ShowStatistics() {
    if (!m_bStatisticsBehind || !m_view.IsWindowShown() || m_view.IsMinimized()) {
        return;
    }
    m_bStatisticsBehind = false;
    const ShownStatistics& shown = m_shownStatistics;
    if (shown.duration) {
        m_view.SetText(IDC_DURATION, FormatDuration(*shown.duration));
    }
    m_view.SetText(IDC_RECV_SPEED, shown.recvSpeed ? FormatSpeed(*shown.recvSpeed) : kNoSpeed);
    m_view.SetText(IDC_SEND_SPEED, shown.sendSpeed ? FormatSpeed(*shown.sendSpeed) : kNoSpeed);
    const auto showTotal = [this](int id, const std::optional<std::int64_t>& total) {
        if (total) {
            m_view.SetText(id, *FormatMegabytes(*total));  // only totals of 0 and more are kept
        }
    };
    showTotal(IDC_RECEIVED, shown.received);
    showTotal(IDC_SENT, shown.sent);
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
