#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dialup/RasApi.h"
#include "modem/DeviceList.h"
#include "modem/EHSxModem.h"
#include "stores/RunningConnection.h"
#include "ui/AllowanceWatch.h"
#include "ui/DesktopNotifier.h"
#include "ui/DesktopStart.h"
#include "ui/MessageLoop.h"
#include "ui/MessagesWindow.h"
#include "ui/TrayIcon.h"
#include "ui/UmbrixView.h"
#include "ui/UmbrixWindow.h"

// The connection state of the window.
enum ConnectState : int {
    CONNSTATE_IDLE = 0,           // no connection and no attempt
    CONNSTATE_DISCONNECTING = 1,  // the user asked to disconnect; the hang-up notice is awaited
    CONNSTATE_WAITING = 2,        // a connection was lost or refused; the reconnect timer runs
    CONNSTATE_WAIT_SIGNAL = 3,    // the next report of a usable signal starts a dial
    CONNSTATE_CONNECTING = 4,     // a dial is under way
    CONNSTATE_CONNECTED = 5,      // the connection is up
};

// The program's main window and its controller, free of any toolkit: it owns the modem object
// and the tray icon, takes every message of the system (modem events, dial-up progress, device
// notices, timers, the user's clicks) on the window's thread, and shows what it learns through
// its view, the tray and the desktop's notifications.
class CMyUmbrixDlg : public IUmbrixWindow {
  public:
    CMyUmbrixDlg(IUmbrixView& view, ITrayArea& tray, CMessageLoop& loop, IDeviceList& devices,
                 IDesktopNotifier& notifier, IDesktopStart& desktopStart);
    // Stops the modem object if it still runs (OnClose has normally done so).
    ~CMyUmbrixDlg() override;
    CMyUmbrixDlg(const CMyUmbrixDlg&) = delete;
    CMyUmbrixDlg& operator=(const CMyUmbrixDlg&) = delete;

    // Start-up: styles the texts, places the window, adds the tray icon, finds and starts the
    // modem (or says "No Modem Found!!", or that its driver is missing while it is plugged in,
    // and closes), reads Auto Start. In the background (as the desktop starts it) the window
    // stays out of view while the tray icon is there, and without a modem the program waits for
    // one instead of ending; an idle unplug then returns to waiting too.
    void OnInitDialog(bool background = false);
    // Every message of the message loop, on the window's thread.
    void OnMessage(const WindowMessage& message) override;

    // The window's messages (dispatched by OnMessage, or called by the view).
    void OnModemEvent(int code, std::int64_t value, const std::optional<std::string>& text);
    // MODEM_EVENT_STATISTICS: the figures of one tick of the connection monitor.
    void OnStatistics(const ConnectionStatistics& statistics);
    void OnRasDialEvent(unsigned state, unsigned error);
    void OnDeviceChange(unsigned event, const std::string& port);
    void OnTimer(int id) override;
    void OnMouseMove() override;
    void OnMouseLeave() override;
    void OnSize() override;
    void OnTrayNotify(unsigned mouseMessage) override;
    void OnCommand(int id) override;  // the tray menu's and the context menu's commands
    bool IsCommandChecked(int id) override;
    void OnTrayAreaAppeared() override;
    void OnBnClickedConnect() override;
    void OnBnClickedAdvance() override;
    void OnBnClickedAutoStart() override;
    void OnBnClickedApply() override;
    void OnEscape() override;
    // The window manager's close (the close box, Alt+F4).
    void OnCloseBox() override;
    void OnActivateOtherInstance() override;
    void OnClose() override;
    void OnEndSession() override;
    void OnDestroy();

    void OpenModem();
    void CloseModem();
    void ShowDetail();
    void HideDetail();
    void BringToFront();
    void PlaceNearTaskbar();
    void AutoConnect();
    void ShowRasError(unsigned error);
    void SaveWorkingApn();
    // The data allowance: its settings read again (at the start, after the settings dialog),
    // and a look at its use, after which the window shows it, tells a level reached and hangs
    // up at the limit if the user asked for that (ui/AllowanceCommands.cpp).
    void StartAllowance();
    AllowanceState LookAtAllowance();

    // The window's sizes at 96 pixels per inch, scaled with the screen.
    static constexpr int kWidth = 335;
    static constexpr int kFullHeight = 475;
    static constexpr int kShortHeight = 245;

    bool m_bMouseTracking = false;
    bool m_bAutoConnectPending = false;
    std::unique_ptr<CEHSxModem> m_pModem;
    // The connection that reached RASCS_Connected and has no History record yet: its start, its
    // totals, and its record as it stands, kept on disk against a crash until it is written.
    CRunningConnection m_connection;
    std::unique_ptr<CTrayIcon> m_pTrayIcon;
    float m_fScaleX = 1;
    float m_fScaleY = 1;
    int m_nConnectState = CONNSTATE_IDLE;
    bool m_bApnReady = false;
    std::string m_strPin;  // the SIM PIN last typed; in memory only
    // The Messages window's behaviour, for as long as the window lives.
    CMessagesWindow m_messages;

  private:
    // Keeps the window in view with one of its modal dialogs: the window is shown, and its
    // auto-hide waits until the last dialog has closed.
    class CModalScope {
      public:
        explicit CModalScope(CMyUmbrixDlg& window);
        ~CModalScope();
        CModalScope(const CModalScope&) = delete;
        CModalScope& operator=(const CModalScope&) = delete;

      private:
        CMyUmbrixDlg& m_window;
    };

    // The window's message box, in view (CModalScope).
    void MessageBox(const std::string& text, const std::string& caption);
    // Starts or stops the auto-hide timer. While a modal dialog is open it does not run; a start
    // asked for meanwhile happens when the dialog closes.
    void SetAutoHide(bool on);
    // What start-up tells the user once the window is shown.
    void OnAfterStart();
    // The time a notification area had to come is over: without one the user is told once.
    void OnTrayWaitOver();
    // A modem object has been opened at the start or on its arrival: false (told, and the window
    // closes) when another program uses its port.
    bool CheckPortFree();
    // In the background without a modem: the program waits for one.
    void WaitForModem();
    // A desktop notification of the kind (kValueNotify...) unless the user switched it off.
    void Notify(const char* kind, const std::string& summary, const std::string& body = {});
    bool NotifyOn(const char* kind);
    // The "Auto Start" box as the settings keep it.
    static bool AutoStartStored();
    // A connection that was up has ended without the user asking: told once, whatever retries
    // follow.
    void TellDropped();
    // What a text event does beyond showing its text.
    void OnModemText(int code, const std::string& text);
    void OnSignalLevel(std::int64_t level);
    // The messages as the modem read them now: each new one is notified once.
    void OnMessagesRead();
    // Writes the connection's figures into the view if it is behind them and the window is in
    // view: a hidden or minimised window lays out no texts, and catches up when it comes back.
    void ShowStatistics();
    void OnPinRequired();
    void OnPukRequired();
    void OnRasConnected();
    // A connection of an earlier run found up at the start, with its totals as they were then.
    void OnConnectionFoundAgain(const RasStatistics& totals);
    // Connected, the record counting from now on, from these totals of the connection.
    void ShowConnected(const RasStatistics& totalsBefore);
    void OnRasDisconnected();
    void OnRasError(unsigned error);
    void OnReconnectTimer();
    // Text of the status line (a custom text).
    void SetStatus(const std::string& text);
    // Idle, with the Connect button ready.
    void ShowDisconnected();
    // The full form (login and modem info shown) or the short one.
    void ShowForm(bool full);
    // kill, then set, so that the period counts from now
    void RestartReconnectTimer();
    // The dial of the entry with the user name and password of the fields; true when it runs.
    bool Dial();
    // Ends the connection that is up, if one is: its speeds read 0 and it gets its record, one
    // per connection that reached RASCS_Connected, whichever way it ends.
    void EndTrafficRecord();
    // Tells the History the connection that is up, as its record would read now (the History
    // window shows it as its last row), or that none is.
    void ShowRunningConnection();
    // Nothing known about a modem any more: operator, network, signal and tray picture as at
    // the start.
    void ForgetModemStatus();
    // The tray's tooltip, and its no-modem picture while there is no modem.
    void UpdateTray();
    void PostToSelf(unsigned message);
    // Whether the data allowance stops a dial that the user did not ask for now; the status line
    // then says why.
    bool AllowanceStopsAutoDial();
    // Connect while the allowance is used up: the user's answer to the question, kept for the
    // period when it is yes.
    bool ConnectAnyway();
    // The settings dialog, again with what was typed until the fields are right or the user
    // cancels; the settings take effect at once.
    void OnAllowanceSettings();

    IUmbrixView& m_view;
    ITrayArea& m_trayArea;
    CMessageLoop& m_loop;
    IDeviceList& m_devices;
    IDesktopNotifier& m_notifier;
    IDesktopStart& m_desktopStart;

    bool m_bBackground = false;
    bool m_bTrayAvailable = true;
    bool m_bClosing = false;
    // Modal dialogs open now, whether the auto-hide timer runs, and whether it is to run once the
    // dialogs have closed.
    int m_nModalDepth = 0;
    bool m_bAutoHideArmed = false;
    bool m_bAutoHideAfterModal = false;
    // The modem is gone or none was found: the tooltip says so.
    bool m_bNoModem = false;
    // None was found, but the modem is plugged in: its driver is missing.
    bool m_bModemWithoutDriver = false;
    // The modem object in use cannot dial (its driver is missing), and whether the window has
    // said so.
    bool m_bNoDialUpDevice = false;
    bool m_bDriverMissingTold = false;
    // The connection's figures as the view is to show them (ShowStatistics), and whether it
    // shows them yet. A figure not reported yet leaves its text as it stands; the speeds show
    // kNoSpeed while no connection is up.
    struct ShownStatistics {
        std::optional<std::int64_t> duration;
        std::optional<std::int64_t> received;
        std::optional<std::int64_t> sent;
        std::optional<std::int64_t> recvSpeed;
        std::optional<std::int64_t> sendSpeed;
    };
    ShownStatistics m_shownStatistics;
    bool m_bStatisticsBehind = false;
    // The modem object in use: its dial-up port (for its removal notice), whether it was started
    // with the PIN, whether it has said anything since the last reconnect step, and whether its
    // APN search has ended without an APN.
    std::string m_strDataPort;
    bool m_bStartedWithPin = false;
    bool m_bModemHeard = false;
    bool m_bApnSearchEnded = false;
    // The PUK and the new PIN the user typed, for the next start only.
    std::optional<PukEntry> m_puk;
    std::optional<int> m_nCodeAttempts;  // what the module said before asking for a code
    // What the tray's tooltip tells, as the modem has reported it.
    std::string m_strTipOperator;
    std::string m_strTipNetwork;
    std::string m_strTipSignal;
    // The data allowance, its line as shown in the full form ("" while none is shown) and in
    // the tooltip.
    CAllowanceWatch m_allowance{[this] { PostToSelf(WM_ALLOWANCE_READ); }};
    std::string m_strAllowanceLine;
    std::string m_strTipAllowance;
};
