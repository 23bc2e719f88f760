// The window's side of the modem events: operator, network type, signal, identity, the APN
// settings, the tray picture, the missing SIM and APN, and the SIM's PIN and PUK.

#include "base/Utf8.h"
#include "modem/AtCommand.h"
#include "modem/DialUpState.h"
#include "modem/ModemEvents.h"
#include "stores/Settings.h"
#include "ui/CodeEntry.h"
#include "ui/ControlIds.h"
#include "ui/ModemTexts.h"
#include "ui/MyUmbrixDlg.h"

namespace {

// The events whose text goes into a control as it is shown.
struct ModemTextField {
    // The modem event whose text fills the control.
    int code;
    // The control that receives the event's shown text.
    int id;
};
// Events listed here are handled wholly by the table loop in OnModemEvent and never reach its
// switch.
constexpr ModemTextField kModemTextFields[] = {
    {MODEM_EVENT_OPERATOR, IDC_OPERATOR},   {MODEM_EVENT_APN, IDC_APN},
    {MODEM_EVENT_PORT, IDC_PORT},           {MODEM_EVENT_IMEI, IDC_IMEI},
    {MODEM_EVENT_FIRMWARE, IDC_FIRMWARE},   {MODEM_EVENT_HARDWARE, IDC_HARDWARE},
    {MODEM_EVENT_USER_NAME, IDC_USER_NAME}, {MODEM_EVENT_PASSWORD, IDC_PASSWORD},
};

}  // namespace

void CMyUmbrixDlg::OnModemEvent(int code, std::int64_t value,
                                const std::optional<std::string>& text) {
    // Any event at all, even one unused here, marks the modem as heard.
    m_bModemHeard = true;
    for (const ModemTextField& field : kModemTextFields) {
        if (field.code == code) {
            // The text passes the display rule before it reaches the control, and OnModemText
            // receives that same shown text.
            const std::string shown = ShownModemText(code, text);
            m_view.SetText(field.id, shown);
            OnModemText(code, shown);
            return;
        }
    }
    switch (code) {
        case MODEM_EVENT_NETWORK_TYPE:
            if (m_pTrayIcon) {
                // Any 32-bit value selects its picture; others are no network at all.
                m_pTrayIcon->m_nNetworkClass =
                    value >= INT32_MIN && value <= INT32_MAX ? static_cast<int>(value) : 0;
                m_pTrayIcon->UpdateIcon();
            }
            // The tooltip keeps the same name as the control, and UpdateTray rebuilds the tip from
            // it.
            m_view.SetText(IDC_NETWORK_TYPE, NetworkTypeText(value));
            m_strTipNetwork = NetworkTypeText(value);
            UpdateTray();
            break;
        case MODEM_EVENT_SIGNAL_LEVEL:
            OnSignalLevel(value);
            break;
        case MODEM_EVENT_MANUFACTURER:
            // The event's own text is not used; a fixed maker name is always shown.
            m_view.SetText(IDC_MANUFACTURER, "Tolvane");
            break;
        case MODEM_EVENT_MODEL:
            // The fixed model name is shown only when the reported model text contains the
            // expected module name; otherwise the field is cleared.
            m_view.SetText(IDC_MODEL,
                           text && text->find("ELS62") != std::string::npos ? "QP-715" : "");
            break;
        case MODEM_EVENT_APN_NOT_FOUND:
            // Marks the search as ended, and Connect is enabled once the message box has been
            // closed.
            m_bApnSearchEnded = true;
            MessageBox("Can not find APN automatically!.", "Error");
            m_view.EnableControl(IDC_CONNECT, true);
            ShowDetail();
            break;
        case MODEM_EVENT_NO_SIM:
            MessageBox("Sim card not insert!", "Error");
            // Posted rather than closed here, so the close runs after this handler has returned.
            PostToSelf(WM_CLOSE);
            break;
        case MODEM_EVENT_CODE_ATTEMPTS:
            // Values outside 0 to INT32_MAX make the count unknown; it is kept for the next PIN or
            // PUK dialog.
            m_nCodeAttempts =
                value >= 0 && value <= INT32_MAX ? std::optional<int>(value) : std::nullopt;
            break;
        case MODEM_EVENT_PIN_REQUIRED:
            OnPinRequired();
            break;
        case MODEM_EVENT_PUK_REQUIRED:
            OnPukRequired();
            break;
        case MODEM_EVENT_ICCID:
            // A missing text becomes an empty ICCID, which OnSim treats as a SIM change with no
            // codes.
            m_messages.OnSim(text.value_or(""));
            break;
        case MODEM_EVENT_MESSAGES:
            OnMessagesRead();
            break;
        case MODEM_EVENT_USSD_ANSWER:
        case MODEM_EVENT_USSD_QUESTION:
        case MODEM_EVENT_USSD_FAILED:
            m_messages.OnUssdEvent(code, text.value_or(""));
            break;
        default:
            break;  // unused codes and the radio switched off change nothing here
    }
}

void CMyUmbrixDlg::OnModemText(int code, const std::string& text) {
    switch (code) {
        case MODEM_EVENT_OPERATOR:
            m_strTipOperator = text;
            UpdateTray();
            break;
        case MODEM_EVENT_APN:
            // Connect is enabled only from the idle state, so a dial under way keeps its own
            // button state.
            m_bApnReady = true;
            if (m_nConnectState == CONNSTATE_IDLE) {
                m_view.EnableControl(IDC_CONNECT, true);
            }
            break;
        case MODEM_EVENT_PASSWORD:
            // A pending automatic connection starts on the password event.
            if (m_bAutoConnectPending) {
                AutoConnect();
            }
            break;
        default:
            break;
    }
}

void CMyUmbrixDlg::OnSignalLevel(std::int64_t level) {
    // A level outside 0 to 5 gives the default reading.
    const SignalReading signal = ReadSignal(level);
    m_view.SetText(IDC_SIGNAL, signal.word);
    const unsigned percent = static_cast<unsigned>(signal.percent);
    if (m_pTrayIcon) {
        m_pTrayIcon->m_nSignalPercent = percent;
        m_pTrayIcon->UpdateIcon();
    }
    m_view.SetText(IDC_SIGNAL_PERCENT, std::to_string(percent) + "%");
    m_strTipSignal = std::string(signal.word) + " (" + std::to_string(percent) + "%)";
    UpdateTray();

    // Waiting for a usable signal to dial again.
    if (m_pModem && m_nConnectState == CONNSTATE_WAIT_SIGNAL && signal.bars > 0 &&
        !g_bRasConnected && !g_bRasDialing && !AllowanceStopsAutoDial()) {
        // Dials only in the wait-for-signal state with at least one bar, with no connection up or
        // being dialled and the allowance not stopping it; a failed Dial moves to WAITING, so
        // later signal reports do not retry.
        m_nConnectState = CONNSTATE_CONNECTING;
        SetStatus("Connecting");
        if (!Dial()) {
            m_nConnectState = CONNSTATE_WAITING;
            SetStatus("Waiting");
        }
    }
}

void CMyUmbrixDlg::OnMessagesRead() {
    if (!m_pModem) {
        return;
    }
    // Only messages new since the SIM's first reading are returned, each announced with its first
    // line.
    for (const InboxMessage& message : m_messages.OnInbox(m_pModem->Inbox())) {
        // Cut at the first line break before the display rule, so the notice carries one line
        // only.
        const std::string text = DisplayText(message.text.substr(0, message.text.find('\n')));
        Notify(kValueNotifyMessage, "Message from " + DisplayText(message.sender), text);
    }
}

void CMyUmbrixDlg::OnPinRequired() {
    if (!m_pModem) {
        return;
    }
    // The SIM asks again after a start that sent the PIN: that PIN was refused and is never
    // sent again by itself (a SIM blocks after a few wrong ones).
    const bool refused = m_bStartedWithPin;
    // The stored PIN is forgotten here, so no later reopen sends it again.
    if (refused) {
        m_strPin.clear();
        m_bStartedWithPin = false;
    }
    std::optional<std::string> pin;
    {
        CModalScope scope(*this);
        pin = m_view.AskPin(m_nCodeAttempts, refused);
    }
    if (!pin) {
        return;  // Cancel: the modem object and the PIN stay as they are
    }
    // A PIN of the wrong form is refused without a reopen; the modem object stays as it is.
    if (!IsSimCode(*pin)) {
        MessageBox("The PIN is 4 to 8 digits.", "Error");
        return;
    }
    // The reopen is posted because closing the modem waits for its threads, one of which is
    // waiting for this handler.
    m_strPin = *pin;
    // The modem's reader waits for this handler: the close and the new start come after it.
    PostToSelf(WM_REOPEN_MODEM);
}

void CMyUmbrixDlg::OnPukRequired() {
    if (!m_pModem) {
        return;
    }
    // The stored PIN was the wrong one, so it is forgotten before the PUK is asked for.
    m_strPin.clear();
    m_bStartedWithPin = false;
    MessageBox(
        "The SIM card is blocked after too many wrong PINs. Enter its PUK (from the SIM card's "
        "papers) and choose a new PIN.",
        "Error");
    std::optional<PukEntry> entry;
    {
        CModalScope scope(*this);
        entry = m_view.AskPuk(m_nCodeAttempts);
    }
    if (!entry) {
        return;
    }
    // PukEntryProblem gives the reason text, or null when the entry can be sent.
    if (const char* problem = PukEntryProblem(entry->puk, entry->newPin, entry->newPin)) {
        MessageBox(problem, "Error");
        return;
    }
    // The PUK and the new PIN are kept for the reopen that WM_REOPEN_MODEM starts after this
    // handler.
    m_puk = entry;
    m_strPin = entry->newPin;  // what the SIM asks for from now on
    PostToSelf(WM_REOPEN_MODEM);
}

void CMyUmbrixDlg::ForgetModemStatus() {
    // Resets the fields and tooltip parts that only a live modem fills, then rebuilds the tip.
    m_view.SetText(IDC_OPERATOR, "NA");
    m_view.SetText(IDC_NETWORK_TYPE, "NA");
    m_view.SetText(IDC_SIGNAL, "No Signal");
    m_view.SetText(IDC_SIGNAL_PERCENT, "N/A");
    if (m_pTrayIcon) {
        m_pTrayIcon->ShowNoService();
    }
    m_strTipOperator.clear();
    m_strTipNetwork.clear();
    m_strTipSignal.clear();
    UpdateTray();
}

void CMyUmbrixDlg::UpdateTray() {
    if (!m_pTrayIcon) {
        return;
    }
    m_pTrayIcon->SetNoModem(m_bNoModem);
    // Each non-empty part goes on its own line after the fixed first line; empty parts add no
    // blank lines.
    std::string tip = "QP-715";
    if (m_bNoModem) {
        tip += "\nNo modem: plug the QP-715 in";
    }
    std::string unread = m_messages.UnreadText();
    for (const std::string* part :
         {&m_strTipOperator, &m_strTipNetwork, &m_strTipSignal, &m_strTipAllowance, &unread}) {
        if (!part->empty()) {
            tip += "\n" + *part;
        }
    }
    m_pTrayIcon->SetToolTip(tip);
}
