// The window's timers (auto-hide, reconnect) and its reaction to the modem's coming and going.

#include "modem/DeviceList.h"
#include "stores/AppProfile.h"
#include "stores/Settings.h"
#include "ui/ControlIds.h"
#include "ui/MyUmbrixDlg.h"

void CMyUmbrixDlg::SetAutoHide(bool on) {
    if (on && (!m_bTrayAvailable || m_bClosing)) {
        return;  // without a notification area a hidden window could not come back
    }
    if (m_nModalDepth > 0) {
        m_bAutoHideAfterModal = on;
        return;
    }
    m_bAutoHideArmed = on;
    if (on) {
        m_view.SetTimer(TIMER_AUTOHIDE, kAutoHidePeriodMs);
    } else {
        m_view.KillTimer(TIMER_AUTOHIDE);
    }
}

void CMyUmbrixDlg::OnMouseMove() {
    if (!m_bMouseTracking && m_view.TrackPointerLeave()) {
        m_bMouseTracking = true;
        SetAutoHide(false);
    }
}

void CMyUmbrixDlg::OnMouseLeave() {
    m_bMouseTracking = false;
    SetAutoHide(true);
}

void CMyUmbrixDlg::OnTimer(int id) {
    if (id == TIMER_AUTOHIDE) {
        if (m_nModalDepth > 0) {
            return;  // an expiry that was under way when a dialog opened
        }
        // Once per start: a window brought back stays until the pointer has come and gone.
        m_view.ShowWindow(false);
        SetAutoHide(false);
    } else if (id == TIMER_RECONNECT) {
        OnReconnectTimer();
    } else if (id == TIMER_TRAY_WAIT) {
        OnTrayWaitOver();
    } else if (id == TIMER_ALLOWANCE) {
        LookAtAllowance();
    }
}

void CMyUmbrixDlg::OnReconnectTimer() {
    const bool heard = m_bModemHeard;
    m_bModemHeard = false;
    if (!m_pModem) {
        OpenModem();
        return;
    }
    if (!m_bApnReady) {
        // Started afresh only once its start has ended without an APN: a search through
        // several candidates takes longer than one period and must not be cut short.
        if (m_bApnSearchEnded || !heard) {
            CloseModem();
            OpenModem();
        }
        return;
    }
    if (m_nConnectState == CONNSTATE_CONNECTED) {
        m_view.KillTimer(TIMER_RECONNECT);
        m_pModem->SetSignalPolling(false);
    } else if (m_nConnectState == CONNSTATE_WAITING) {
        m_nConnectState = CONNSTATE_WAIT_SIGNAL;
        m_pModem->SetSignalPolling(true);  // the next usable signal report dials
    }
}

void CMyUmbrixDlg::OnDeviceChange(unsigned event, const std::string& port) {
    if (event == DBT_DEVICEREMOVECOMPLETE) {
        // Only the modem in use counts: another modem coming or going changes nothing here.
        if (!m_pModem || (port != m_strDataPort && port != m_pModem->GetPortName())) {
            return;
        }
        const bool wasUp = m_nConnectState >= CONNSTATE_CONNECTED;
        if (wasUp) {
            EndTrafficRecord();
        }
        if (m_nConnectState < CONNSTATE_WAITING) {
            if (!m_bBackground) {
                PostToSelf(WM_CLOSE);
                return;
            }
            // In the background the stick comes and goes: the program waits for it again.
            CloseModem();
            EndTrafficRecord();  // a hang-up asked for whose notice will not come
            m_view.KillTimer(TIMER_RECONNECT);
            ShowDisconnected();
            m_bNoModem = true;
            UpdateTray();
            WaitForModem();
            return;
        }
        CloseModem();
        m_bNoModem = true;
        UpdateTray();
        m_nConnectState = CONNSTATE_WAITING;
        SetStatus("Waiting");
        RestartReconnectTimer();
        if (wasUp) {
            TellDropped();
        }
    } else if (event == DBT_DEVICEARRIVAL && !m_pModem) {
        // Waiting in the background for a modem: its arrival is the start that found none.
        const bool waiting = m_bBackground && m_nConnectState == CONNSTATE_IDLE;
        OpenModem();
        if (!m_pModem) {
            return;
        }
        if (waiting) {
            if (!CheckPortFree()) {
                return;
            }
            if (!m_bTrayAvailable) {
                m_view.ShowWindow(true);  // nothing else would bring it into view
            }
            ShowDisconnected();
            m_bAutoConnectPending = AutoStartStored();
            m_view.SetChecked(IDC_AUTO_START, m_bAutoConnectPending);
        }
        RestartReconnectTimer();
    }
}
