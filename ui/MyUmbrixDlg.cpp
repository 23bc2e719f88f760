// The main window: start-up, its two forms and its place on the screen, the modem object's
// opening and closing, the tray icon, and how the window ends.

#include "ui/MyUmbrixDlg.h"

#include <utility>

#include "dialup/DialUp.h"
#include "modem/ModemFinder.h"
#include "stores/AppProfile.h"
#include "stores/Settings.h"
#include "stores/TrafficHistory.h"
#include "stores/UserNotices.h"
#include "ui/ControlIds.h"
#include "ui/ModemDriver.h"
#include "ui/StatisticsText.h"
#include "ui/WindowPlace.h"

namespace {

// The menus' check boxes of the desktop's notifications, each with the setting of its kind.
constexpr std::pair<int, const char*> kNotifyKinds[] = {
    {ID_NOTIFY_CONNECTED, kValueNotifyConnected},
    {ID_NOTIFY_DROPPED, kValueNotifyDropped},
    {ID_NOTIFY_MESSAGE, kValueNotifyMessage},
    {ID_NOTIFY_ALLOWANCE, kValueNotifyAllowance},
};

// The setting of the notification kind the menu command switches; null for other commands.
const char* NotifyKindOf(int id) {
    for (const auto& [command, kind] : kNotifyKinds) {
        if (command == id) {
            return kind;
        }
    }
    return nullptr;
}

constexpr std::uint32_t kGreen = 0x008000;

// The custom texts as start-up sets them: text, colour, height, weight, right-aligned, and
// whether a text too long for one line ends in an ellipsis (texts that the modem or the dial-up
// service choose).
struct CustomTextSetup {
    int id;
    const char* text;
    std::uint32_t colour;
    int height;
    int weight;
    bool right;
    bool elide = false;
};
constexpr CustomTextSetup kCustomTexts[] = {
    {IDC_OPERATOR_CAPTION, "Operator:", 0x006400, 15, 400, false},
    {IDC_OPERATOR, "NA", 0x000000, 30, 900, false, true},
    {IDC_DOWNLOAD_CAPTION, "Download:", 0x000000, 15, 400, true},
    {IDC_RECV_SPEED, kNoSpeed, kGreen, 30, 900, true},
    {IDC_UPLOAD_CAPTION, "Upload", 0x000000, 15, 400, true},
    {IDC_SEND_SPEED, kNoSpeed, 0x0F0F78, 30, 900, true},
    {IDC_RECEIVED, "0 KB", 0x000000, 15, 400, false},
    {IDC_SENT, "0 KB", 0x000000, 15, 400, false},
    {IDC_STATUS, "Disconnected", 0x131339, 15, 900, true, true},
    {IDC_DOWNLOADED_CAPTION, "Downloaded:", kGreen, 15, 400, false},
    {IDC_UPLOADED_CAPTION, "Uploaded:", kGreen, 15, 400, false},
    {IDC_USER_NAME_CAPTION, "User Name:", kGreen, 15, 400, false},
    {IDC_PASSWORD_CAPTION, "Password:", kGreen, 15, 400, false},
    {IDC_APN_CAPTION, "APN:", kGreen, 15, 400, false},
    {IDC_PORT_CAPTION, "Port:", kGreen, 15, 400, false},
    {IDC_MANUFACTURER_CAPTION, "Manufacturer:", kGreen, 15, 400, false},
    {IDC_MODEL_CAPTION, "Model:", kGreen, 15, 400, false},
    {IDC_FIRMWARE_CAPTION, "Firmware:", kGreen, 15, 400, false},
    {IDC_IMEI_CAPTION, "IMEI:", kGreen, 15, 400, false},
    {IDC_HARDWARE_CAPTION, "Hardware:", kGreen, 15, 400, false},
    // The duration and its caption: shown from the start rather than left blank.
    {IDC_DURATION_CAPTION, "Duration:", 0x000000, 15, 400, false},
    {IDC_DURATION, "00:00:00", 0x000000, 15, 400, false},
};

// The controls of the login, shown only in the full form.
constexpr int kLoginControls[] = {IDC_LOGIN_GROUP, IDC_USER_NAME_CAPTION, IDC_PASSWORD_CAPTION,
                                  IDC_APN_CAPTION, IDC_USER_NAME,         IDC_PASSWORD,
                                  IDC_APN};

}  // namespace

CMyUmbrixDlg::CMyUmbrixDlg(IUmbrixView& view, ITrayArea& tray, CMessageLoop& loop,
                           IDeviceList& devices, IDesktopNotifier& notifier,
                           IDesktopStart& desktopStart)
    : m_messages([this] { return m_pModem.get(); }, [this] { UpdateTray(); }),
      m_view(view),
      m_trayArea(tray),
      m_loop(loop),
      m_devices(devices),
      m_notifier(notifier),
      m_desktopStart(desktopStart) {
    // A dial that cannot start says why in a box of the window.
    InstallErrorBox([this](const std::string& text) { MessageBox(text, "Error"); });
}

CMyUmbrixDlg::~CMyUmbrixDlg() {
    OnDestroy();
    InstallErrorBox(nullptr);
}

void CMyUmbrixDlg::OnMessage(const WindowMessage& message) {
    if (m_bClosing) {
        return;  // the window is going: what arrives now has nobody to show it to
    }
    switch (message.message) {
        case WM_MODEM_EVENT:
            // The connection's statistics come from the monitor, not from the module's dialogue.
            if (message.code == MODEM_EVENT_STATISTICS) {
                OnStatistics(message.statistics);
            } else {
                OnModemEvent(message.code, message.value, message.text);
            }
            break;
        case WM_RASDIAL_EVENT:
            OnRasDialEvent(static_cast<unsigned>(message.code),
                           static_cast<unsigned>(message.value));
            break;
        case WM_DEVICECHANGE:
            OnDeviceChange(static_cast<unsigned>(message.code), message.text.value_or(""));
            break;
        case WM_CLOSE:
            OnClose();
            break;
        case WM_REOPEN_MODEM:
            // After the PIN or PUK dialog: the window shows the modem's new start.
            CloseModem();
            OpenModem();
            BringToFront();
            break;
        case WM_USER_NOTICE:
            m_view.ShowNotice(UserNoticeText(static_cast<UserNotice>(message.code)), "QP-715");
            break;
        case WM_AFTER_START:
            OnAfterStart();
            break;
        case WM_ALLOWANCE_READ:
            m_allowance.OnReadingDone();
            LookAtAllowance();
            break;
        default:
            break;
    }
}

void CMyUmbrixDlg::PostToSelf(unsigned message) {
    m_loop.PostMessage({message, 0, 0, std::nullopt});
}

void CMyUmbrixDlg::OnInitDialog(bool background) {
    m_bBackground = background;
    m_bTrayAvailable = m_trayArea.Available();
    // Without a notification area a hidden window could not be brought back: the window is then
    // a normal one, which stays in view and which its close box ends.
    m_view.SetNormalWindow(!m_bTrayAvailable);
    m_bMouseTracking = false;
    SetAutoHide(true);
    for (const CustomTextSetup& setup : kCustomTexts) {
        TextStyle style;
        style.colour = setup.colour;
        style.height = setup.height;
        style.weight = setup.weight;
        style.right = setup.right;
        style.elide = setup.elide;
        m_view.SetTextStyle(setup.id, style);
        m_view.SetText(setup.id, setup.text);
    }
    // The template's samples ("UMTS", "Fair", "0%") would read as the modem's report.
    ForgetModemStatus();
    m_nConnectState = CONNSTATE_IDLE;
    m_strPin.clear();
    m_fScaleX = static_cast<float>(m_view.DpiX() / 96.0);
    m_fScaleY = static_cast<float>(m_view.DpiY() / 96.0);
    ShowDetail();
    PlaceNearTaskbar();
    HideDetail();
    if (!background) {
        m_view.ShowWindow(true);  // in view before anything the start has to say
    }

    m_pTrayIcon = std::make_unique<CTrayIcon>(m_trayArea);
    m_pTrayIcon->AddIcon();
    StartAllowance();

    OpenModem();
    if (!m_pModem && background) {
        WaitForModem();
        PostToSelf(WM_AFTER_START);
        return;
    }
    if (background && !m_bTrayAvailable) {
        m_view.ShowWindow(true);  // nothing else would bring it into view
    }
    if (!m_pModem) {
        MessageBox(m_bModemWithoutDriver ? kModemDriverMissing : "No Modem Found!!", "Error");
        PostToSelf(WM_CLOSE);
        return;
    }
    if (!CheckPortFree()) {
        return;
    }
    // A connection that an earlier run left up (it was killed before it could hang up) is this
    // run's now: Disconnect ends it.
    if (const auto totals = FindConnectionAgain()) {
        m_pModem->WatchConnection();
        OnConnectionFoundAgain(*totals);
    }
    m_bAutoConnectPending = AutoStartStored();
    m_view.SetChecked(IDC_AUTO_START, m_bAutoConnectPending);
    PostToSelf(WM_AFTER_START);
}

bool CMyUmbrixDlg::CheckPortFree() {
    if (!m_pModem->m_bPortInUse) {
        return true;
    }
    // Two dialogues on one port would answer each other's commands.
    MessageBox("The modem's port " + m_pModem->GetPortName() + " is in use by another program.",
               "Error");
    PostToSelf(WM_CLOSE);
    return false;
}

void CMyUmbrixDlg::WaitForModem() {
    // The arrival of a modem takes it as a start would (OnDeviceChange); Auto Start is read then.
    m_view.SetChecked(IDC_AUTO_START, AutoStartStored());
    SetStatus("No modem");
}

void CMyUmbrixDlg::OnAfterStart() {
    if (m_bTrayAvailable ||
        AppProfile().GetProfileString(kSectionConfig, kValueNoTrayTold) == kTold) {
        return;
    }
    // A panel that the desktop starts after the program may still bring a notification area:
    // nothing is told, or remembered as told, before it has had its time.
    m_view.SetTimer(TIMER_TRAY_WAIT, kTrayWaitMs);
}

void CMyUmbrixDlg::OnTrayWaitOver() {
    m_view.KillTimer(TIMER_TRAY_WAIT);
    IProfile& profile = AppProfile();
    if (m_bTrayAvailable || profile.GetProfileString(kSectionConfig, kValueNoTrayTold) == kTold) {
        return;
    }
    // Once: the next start without a notification area says nothing.
    profile.WriteProfileString(kSectionConfig, kValueNoTrayTold, kTold);
    if (!m_view.IsWindowShown()) {
        // Waiting in the background for a modem, with nothing on the screen.
        m_notifier.Notify("QP-715 Manager waits for the modem",
                          "This desktop has no notification area: the window shows when the "
                          "QP-715 is plugged in.");
        return;
    }
    m_view.ShowNotice(
        "This desktop has no notification area, so the window stays in view instead of hiding "
        "there. Its close box, or \"Exit\" in its menu (right click), ends the program.",
        "QP-715");
}

void CMyUmbrixDlg::OnTrayAreaAppeared() {
    if (m_bTrayAvailable || m_bClosing || !m_pTrayIcon || !m_pTrayIcon->AddIcon()) {
        return;
    }
    m_bTrayAvailable = true;
    m_view.KillTimer(TIMER_TRAY_WAIT);
    // The window can hide into the tray from now on, as it does where the tray was there first.
    const bool shown = m_view.IsWindowShown();
    m_view.SetNormalWindow(false);
    if (shown) {
        SetAutoHide(true);
    }
}

void CMyUmbrixDlg::PlaceNearTaskbar() {
    // Measured in the full form, so that the full form opened later stays on the screen too.
    const ScreenRect window = m_view.WindowRect();
    const ScreenRect place =
        PlaceInCorner(m_view.AvailableArea(), m_view.Taskbar(), window.width, window.height);
    m_view.MoveWindow(place.x, place.y);
}

void CMyUmbrixDlg::ShowDetail() {
    ShowForm(true);
}

void CMyUmbrixDlg::HideDetail() {
    ShowForm(false);
}

void CMyUmbrixDlg::ShowForm(bool full) {
    m_view.ResizeWindow(static_cast<int>(kWidth * m_fScaleX),
                        static_cast<int>((full ? kFullHeight : kShortHeight) * m_fScaleY));
    for (const int id : kLoginControls) {
        m_view.ShowControl(id, full);
    }
    m_view.SetText(IDC_ADVANCE, full ? "Hide Detail" : "Detail");
}

void CMyUmbrixDlg::OnBnClickedAdvance() {
    if (m_view.GetText(IDC_ADVANCE) == "Detail") {
        ShowDetail();
    } else {
        HideDetail();
    }
}

void CMyUmbrixDlg::BringToFront() {
    m_view.ShowWindow(true);
    m_view.Activate();
    m_view.Restore();
    ShowStatistics();
}

void CMyUmbrixDlg::OnActivateOtherInstance() {
    BringToFront();
}

void CMyUmbrixDlg::OnBnClickedAutoStart() {
    // Acts at the next start of the program; this run's pending dial is left as it is.
    AppProfile().WriteProfileString(
        kSectionConfig, kValueAutoConnect,
        m_view.IsChecked(IDC_AUTO_START) ? kAutoConnectOn : kAutoConnectOff);
}

CMyUmbrixDlg::CModalScope::CModalScope(CMyUmbrixDlg& window) : m_window(window) {
    if (m_window.m_nModalDepth++ == 0) {
        m_window.m_bAutoHideAfterModal = m_window.m_bAutoHideArmed;
        m_window.m_bAutoHideArmed = false;
        m_window.m_view.KillTimer(TIMER_AUTOHIDE);
    }
    // A dialog of a hidden or minimised window comes with the window.
    if (!m_window.m_view.IsWindowShown()) {
        m_window.m_view.ShowWindow(true);
    }
    m_window.m_view.Restore();
    m_window.ShowStatistics();
}

CMyUmbrixDlg::CModalScope::~CModalScope() {
    if (--m_window.m_nModalDepth == 0 && m_window.m_bAutoHideAfterModal) {
        m_window.m_bAutoHideAfterModal = false;
        m_window.SetAutoHide(true);
    }
}

void CMyUmbrixDlg::MessageBox(const std::string& text, const std::string& caption) {
    CModalScope scope(*this);
    m_view.MessageBox(text, caption);
}

void CMyUmbrixDlg::OnEscape() {
    // Escape tucks the window away as the auto-hide does; it never ends the program, which
    // would leave a connection without its hang-up.
    if (m_bTrayAvailable) {
        m_view.ShowWindow(false);
    }
}

void CMyUmbrixDlg::OnCloseBox() {
    if (m_bTrayAvailable) {
        OnEscape();  // the tray brings it back
        return;
    }
    if (m_nConnectState == CONNSTATE_CONNECTED) {
        CModalScope scope(*this);
        if (!m_view.AskYesNo("The connection is up. Hang it up and end the program?", "QP-715")) {
            return;
        }
    }
    PostToSelf(WM_CLOSE);
}

void CMyUmbrixDlg::OnSize() {
    if (m_bTrayAvailable && m_view.IsMinimized()) {
        m_view.ShowWindow(false);
        return;
    }
    ShowStatistics();  // restored: what changed meanwhile
}

void CMyUmbrixDlg::OnTrayNotify(unsigned mouseMessage) {
    if (mouseMessage == WM_LBUTTONDBLCLK) {
        BringToFront();
    }
}

void CMyUmbrixDlg::OnCommand(int id) {
    switch (id) {
        case ID_TRAY_SHOW:
            BringToFront();
            break;
        case ID_TRAY_EXIT:
            PostToSelf(WM_CLOSE);
            break;
        case ID_TRAY_HISTORY:
            m_view.ShowHistory();
            break;
        case ID_TRAY_MESSAGES:
            m_view.ShowMessages(m_messages);
            break;
        case ID_DATA_ALLOWANCE:
            OnAllowanceSettings();
            break;
        case ID_TRAY_ABOUT: {
            CModalScope scope(*this);
            m_view.ShowAbout();
            break;
        }
        case ID_START_WITH_DESKTOP:
            if (const auto problem = m_desktopStart.Set(!m_desktopStart.IsOn())) {
                MessageBox(*problem, "Error");
            }
            break;
        default:
            if (const char* kind = NotifyKindOf(id)) {
                AppProfile().WriteProfileString(kSectionConfig, kind,
                                                NotifyOn(kind) ? kNotifyOff : kNotifyOn);
            }
            break;
    }
}

bool CMyUmbrixDlg::IsCommandChecked(int id) {
    if (id == ID_START_WITH_DESKTOP) {
        return m_desktopStart.IsOn();
    }
    const char* kind = NotifyKindOf(id);
    return kind != nullptr && NotifyOn(kind);
}

bool CMyUmbrixDlg::AutoStartStored() {
    return AppProfile().GetProfileString(kSectionConfig, kValueAutoConnect) == kAutoConnectOn;
}

bool CMyUmbrixDlg::NotifyOn(const char* kind) {
    return AppProfile().GetProfileString(kSectionConfig, kind) != kNotifyOff;
}

void CMyUmbrixDlg::Notify(const char* kind, const std::string& summary, const std::string& body) {
    if (NotifyOn(kind)) {
        m_notifier.Notify(summary, body);
    }
}

void CMyUmbrixDlg::TellDropped() {
    Notify(kValueNotifyDropped, "The connection dropped; reconnecting");
}

void CMyUmbrixDlg::OpenModem() {
    if (m_pModem) {
        return;
    }
    CModemFinder finder(m_devices);
    m_pModem = finder.FindModem();
    m_bNoModem = !m_pModem;
    m_bModemWithoutDriver = !m_pModem && finder.ModulePluggedIn();
    UpdateTray();
    if (!m_pModem) {
        return;
    }
    m_bNoDialUpDevice = !HasDialUpDevice(*m_pModem);
    if (m_bNoDialUpDevice && !m_bDriverMissingTold) {
        // Once: the modem is opened again and again while it finds no APN.
        m_bDriverMissingTold = true;
        m_view.ShowNotice(kModemDriverMissing, "QP-715");
    }
    m_view.SetText(IDC_PORT, m_pModem->GetPortName());
    m_strDataPort = FindPortOfModemDevice(m_devices, m_pModem->m_strDeviceName);
    m_pModem->m_strSimPin = m_strPin;
    if (m_puk) {
        // The PUK goes to this start only: it is never sent again by itself.
        m_pModem->m_strSimPuk = m_puk->puk;
        m_pModem->m_strNewPin = m_puk->newPin;
        m_puk.reset();
    }
    m_bStartedWithPin = !m_strPin.empty();
    m_bModemHeard = false;
    m_bApnSearchEnded = false;
    m_pModem->Start(&m_loop);
    m_bApnReady = false;
}

void CMyUmbrixDlg::CloseModem() {
    if (m_pModem) {
        CloseConnection();  // hangs up a connection, cancels a dial
        m_pModem->Stop();
        m_pModem.reset();
        m_messages.OnModemGone();
        // What the closed object reported and the window has not seen yet is about a modem
        // that is gone.
        m_loop.DiscardModemEvents();
    }
    ForgetModemStatus();
}

void CMyUmbrixDlg::OnClose() {
    if (m_bClosing) {
        return;
    }
    CloseModem();
    EndTrafficRecord();  // a connection hung up by the close still gets its record
    m_bClosing = true;
    m_view.EndDialog();
}

void CMyUmbrixDlg::OnEndSession() {
    OnClose();
    FinishHangUps();
}

void CMyUmbrixDlg::OnDestroy() {
    m_pTrayIcon.reset();
    if (m_pModem) {
        m_pModem->Stop();
        m_pModem.reset();
    }
    FreeTrafficHistory();
}

void CMyUmbrixDlg::SetStatus(const std::string& text) {
    m_view.SetText(IDC_STATUS, text);
}
