// The window's side of the data allowance: its line in the full form and in the tooltip, the
// notifications of the levels reached, the hang-up at the limit and the dials it stops.

#include "stores/AppProfile.h"
#include "stores/CalendarDay.h"
#include "stores/Settings.h"
#include "ui/ControlIds.h"
#include "ui/MyUmbrixDlg.h"

namespace {

std::uint32_t TodayNumber() {
    return DayNumberOf(Today());
}

}  // namespace

void CMyUmbrixDlg::StartAllowance() {
    m_allowance.LoadSettings();
    // The days left and the period's turn come with the date, connected or not.
    if (m_allowance.Settings().enabled) {
        m_view.SetTimer(TIMER_ALLOWANCE, kAllowancePeriodMs);
    } else {
        m_view.KillTimer(TIMER_ALLOWANCE);
    }
    LookAtAllowance();
}

AllowanceState CMyUmbrixDlg::LookAtAllowance() {
    const AllowanceState state = m_allowance.Look(TodayNumber());
    const std::string line = state.known ? state.line : std::string();
    if (line != m_strAllowanceLine) {
        m_strAllowanceLine = line;
        m_view.SetText(IDC_ALLOWANCE, line);
    }
    const std::string tip = state.known ? state.tip : std::string();
    if (tip != m_strTipAllowance) {
        m_strTipAllowance = tip;
        UpdateTray();
    }
    if (state.reached) {
        Notify(kValueNotifyAllowance,
               AllowanceNotice(*state.reached, state.used, m_allowance.Settings()));
    }
    if (state.stopsDialling && m_nConnectState == CONNSTATE_CONNECTED) {
        OnBnClickedConnect();  // the Disconnect button's hang-up: one record, as always
    }
    return state;
}

bool CMyUmbrixDlg::AllowanceStopsAutoDial() {
    if (!LookAtAllowance().stopsDialling) {
        return false;
    }
    m_view.KillTimer(TIMER_RECONNECT);
    if (m_pModem) {
        m_pModem->SetSignalPolling(false);
    }
    ShowDisconnected();
    SetStatus(kAllowanceUsedUpStatus);
    return true;
}

bool CMyUmbrixDlg::ConnectAnyway() {
    if (!LookAtAllowance().stopsDialling) {
        return true;
    }
    bool yes = false;
    {
        CModalScope scope(*this);
        yes = m_view.AskYesNo(kAllowanceQuestion, "QP-715");
    }
    if (yes) {
        m_allowance.ConnectAnyway(TodayNumber());
    }
    return yes;
}

void CMyUmbrixDlg::OnAllowanceSettings() {
    AllowanceEntry shown = EntryOf(LoadAllowance(AppProfile()));
    for (;;) {
        std::optional<AllowanceEntry> typed;
        {
            CModalScope scope(*this);
            typed = m_view.AskAllowance(shown);
        }
        if (!typed) {
            return;
        }
        const AllowanceCheck check = CheckAllowanceEntry(*typed);
        if (check.settings) {
            SaveAllowance(AppProfile(), *check.settings);
            StartAllowance();
            return;
        }
        MessageBox(check.problem, "Error");
        shown = *typed;
    }
}
