/*
 * Tests the window's connection state machine against a fake dial-up service, a fake view and a
 * test profile. EveryTransition runs a table of rows: each builds a fresh window, optionally
 * brings a connection up, forces the row's starting state, applies one act through Do, then checks
 * the state, texts, timer, polling, stored APN settings, traffic records, boxes and notifications.
 * The other tests cover three cases: taking over a connection left by an earlier run, the status
 * text of each dial progress state, and statistics shown after a hidden window returns. The RAS
 * globals and the installed RAS API are process-wide, so each test resets them at its end. The
 * traffic history is process-wide too, so records are always counted as a difference.
 */
#include <functional>

#include "dialup/DialUp.h"
#include "modem/DialUpState.h"
#include "stores/Settings.h"
#include "stores/TrafficHistory.h"
#include "tests/support/FakeRas.h"
#include "tests/support/FakeView.h"
#include "tests/support/ListedDevices.h"
#include "tests/support/TestProfile.h"
#include "tests/support/Times.h"
#include "ui/ControlIds.h"
#include "ui/MyUmbrixDlg.h"
#include "ui/StatisticsText.h"

namespace {

// One input the window can receive; Do turns each into the window calls that deliver it.
enum class Act {
    Button,
    AutoStart,
    RasConnected,
    RasDisconnected,
    RasError,
    ReconnectTimer,
    ReconnectAfterNoApn,      // the APN search ended without an APN; then the reconnect step
    ReconnectWhileSearching,  // the modem talks but has no APN yet; then the reconnect step
    // A signal report of level 3, enough for a row waiting for a signal to redial.
    Signal,
    NoSignal,  // a signal report of level 0
    // Removal of "modem-port", the name the row's modem object is created with, so the window
    // takes it as its own modem.
    Removal,
    // Removal of a device by another name, which the window must ignore.
    OtherRemoval,
    RemovalTwice,  // one unplug reported twice
    Arrival,       // a modem-class device arrives while ours is open
    RasUnknown,    // a progress value that no table knows
    // The Apply button, which stores the window's APN fields.
    Apply,
};

// What the APN settings hold afterwards. Before, they hold "old.apn" and "old-user" with the
// row's APN/PASS; the window's fields hold "internet" and "surfer".
enum class Stored {
    // The settings still hold "old.apn", "old-user" and the row's own APN/PASS value.
    Unchanged,
    Working,  // the fields, known to work (APN/PASS 1)
    Applied,  // the fields, not yet known to work (APN/PASS 0)
};

// Written into the status and button texts before the act; a row that still expects it says the
// act left that text alone. The progress test uses it the same way for states that show no text.
constexpr const char* kBefore = "(before)";
// A notification as "summary|body"; the body after the bar is empty.
constexpr const char* kConnected = "Connected to Telekom.de|";
// Sent when a connection that was up ends without being asked to.
constexpr const char* kDropped = "The connection dropped; reconnecting|";

// One transition and what it must leave behind. The defaults describe a quiet act: no record, no
// box, no notification, the modem kept, the settings unchanged. An unset optional skips that
// check.
struct Row {
    const char* name;
    // The state written straight into m_nConnectState before the act, not reached through other
    // transitions.
    int from;
    Act act;
    bool up = false;         // a connection had come up (RASCS_Connected) and is recorded as up
    unsigned pass = 0;       // APN/PASS: the stored settings are known to work
    unsigned dialError = 0;  // what a dial is answered with
    int to = 0;              // the state after; -1: the window closes
    // The expected IDC_STATUS text; kBefore means the act did not touch it.
    const char* status = kBefore;
    // The expected IDC_CONNECT caption, read the same way as status.
    const char* button = kBefore;
    std::optional<bool> enabled = {};         // Connect enabled afterwards
    std::optional<bool> reconnectTimer = {};  // running afterwards
    // Compared with how many records the process-wide history gained during the row, not with its
    // total size.
    int records = 0;                          // traffic records written
    // The one box expected, compared exactly; null means no box at all.
    const char* box = nullptr;                // the message box shown, if any
    std::optional<bool> polling =
        {};  // the modem's signal polling afterwards (the opposite before)
    // Compared after the act with the baseline written before it; see the check near the end of
    // the loop.
    Stored stored = Stored::Unchanged;
    // The modem object was closed: nothing it reported is shown any more.
    bool modemClosed = false;
    const char* tip = nullptr;       // the tray's tooltip afterwards, when the row says
    const char* notified = nullptr;  // the desktop notification sent, "summary|body"
};

// What the connection reported before the act.
constexpr std::int64_t kReceived = 3000000;
// The sent total, which a recorded connection must carry as dwSent.
constexpr std::int64_t kSent = 1000;
// Both speeds in bytes per second: 48000 / 1024 = 46.875, shown as "46.9 KB/s".
constexpr std::int64_t kSpeed = 48000;
// The speed text while the connection stays up; a row that ends the connection expects "0"
// instead.
constexpr const char* kSpeedText = "46.9 KB/s";

// Each act is delivered the way the window would receive it. The two reconnect variants first
// clear m_bApnReady and report a modem event, so the timer step finds a modem that has no APN.
void Do(CMyUmbrixDlg& window, Act act) {
    switch (act) {
        case Act::Button:
            window.OnBnClickedConnect();
            break;
        case Act::AutoStart:
            window.AutoConnect();
            break;
        case Act::RasConnected:
            window.OnRasDialEvent(RASCS_Connected, 0);
            break;
        case Act::RasDisconnected:
            window.OnRasDialEvent(RASCS_Disconnected, 0);
            break;
        case Act::RasError:
            // A progress report carrying error 678, which the window shows as "Error: error 678"
            // when it does not retry in silence.
            window.OnRasDialEvent(RASCS_ConnectDevice, 678);
            break;
        case Act::ReconnectTimer:
            window.OnTimer(TIMER_RECONNECT);
            break;
        case Act::ReconnectAfterNoApn:
            window.m_bApnReady = false;
            window.OnModemEvent(MODEM_EVENT_APN_NOT_FOUND, 0, std::nullopt);
            window.OnTimer(TIMER_RECONNECT);
            break;
        case Act::ReconnectWhileSearching:
            window.m_bApnReady = false;
            window.OnModemEvent(MODEM_EVENT_IMEI, 0, "351234567890123");
            window.OnTimer(TIMER_RECONNECT);
            break;
        case Act::Signal:
            window.OnModemEvent(MODEM_EVENT_SIGNAL_LEVEL, 3, std::nullopt);
            break;
        case Act::NoSignal:
            window.OnModemEvent(MODEM_EVENT_SIGNAL_LEVEL, 0, std::nullopt);
            break;
        case Act::Removal:
            window.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, "modem-port");
            // The same name as the modem object made in the test loop, so this removal is of our
            // modem.
            break;
        case Act::OtherRemoval:
            window.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, "another-modem");
            break;
        // The second notice must find the connection already ended and write no second record.
        case Act::RemovalTwice:
            window.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, "modem-port");
            window.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, "modem-port");
            break;
        case Act::Arrival:
            window.OnDeviceChange(DBT_DEVICEARRIVAL, "another-modem");
            break;
        case Act::RasUnknown:
            // A progress value no state table holds; the row expects nothing to change.
            window.OnRasDialEvent(0x7777, 0);
            break;
        case Act::Apply:
            window.OnBnClickedApply();
            break;
    }
}

}  // namespace

// Every transition of the window's connection state, with a modem object that never talks and a
// dial-up service that answers as the row says: the state, what the window shows, the modem's
// signal polling, the APN settings stored and the traffic record written.
TEST(ConnectionState, EveryTransition) {
    using enum Act;
    // Grouped by act: the button, Auto Start, RAS connected, disconnected and error reports, the
    // reconnect timer, signal reports, device removals and arrivals, and Apply. Where a row's from
    // state and pass differ, the same act is expected to lead to a different state.
    const Row rows[] = {
        {.name = "Connect dials",
         .from = CONNSTATE_IDLE,
         .act = Button,
         .to = CONNSTATE_CONNECTING,
         .status = "Connecting",
         .enabled = false,
         .reconnectTimer = true},
        {.name = "Connect while disconnecting acts as from idle",
         .from = CONNSTATE_DISCONNECTING,
         .act = Button,
         .to = CONNSTATE_CONNECTING,
         .status = "Connecting",
         .enabled = false},
        {.name = "Connect whose dial is refused",
         .from = CONNSTATE_IDLE,
         .act = Button,
         .dialError = 633,
         .to = CONNSTATE_IDLE,
         .reconnectTimer = true,
         .box = "Error: error 633"},
        {.name = "Connect while the connection is still up dials nothing",
         .from = CONNSTATE_DISCONNECTING,
         .act = Button,
         .up = true,
         .to = CONNSTATE_DISCONNECTING},
        {.name = "Disconnect",
         .from = CONNSTATE_CONNECTED,
         .act = Button,
         .up = true,
         .to = CONNSTATE_DISCONNECTING,
         .status = "Disconnecting",
         .reconnectTimer = false},
        {.name = "Disconnect while waiting",
         .from = CONNSTATE_WAITING,
         .act = Button,
         .to = CONNSTATE_IDLE,
         .status = "Disconnected",
         .button = "Connect",
         .reconnectTimer = false},
        {.name = "Disconnect while waiting for a signal",
         .from = CONNSTATE_WAIT_SIGNAL,
         .act = Button,
         .to = CONNSTATE_IDLE,
         .status = "Disconnected",
         .button = "Connect",
         .reconnectTimer = false},
        {.name = "Disconnect while connecting",
         .from = CONNSTATE_CONNECTING,
         .act = Button,
         .to = CONNSTATE_IDLE,
         .status = "Disconnected",
         .button = "Connect",
         .reconnectTimer = false},
        {.name = "Auto Start dials",
         .from = CONNSTATE_IDLE,
         .act = AutoStart,
         .to = CONNSTATE_CONNECTING,
         .status = "Connecting",
         .enabled = false,
         .reconnectTimer = true},
        {.name = "Auto Start whose dial is refused waits for a signal",
         .from = CONNSTATE_IDLE,
         .act = AutoStart,
         .dialError = 633,
         .to = CONNSTATE_WAIT_SIGNAL,
         .status = "Waiting",
         .button = "Disconnect",
         .reconnectTimer = true,
         .box = "Error: error 633",
         .polling = true},
        {.name = "connected: new settings are known to work from now on",
         .from = CONNSTATE_CONNECTING,
         .act = RasConnected,
         .to = CONNSTATE_CONNECTED,
         .status = "Connected",
         .button = "Disconnect",
         .enabled = true,
         .reconnectTimer = false,
         .stored = Stored::Working,
         .notified = kConnected},
        {.name = "connected whatever the state; settings known to work stay as they are",
         .from = CONNSTATE_IDLE,
         .act = RasConnected,
         .pass = 1,
         .to = CONNSTATE_CONNECTED,
         .status = "Connected",
         .button = "Disconnect",
         .enabled = true,
         .reconnectTimer = false,
         .notified = kConnected},
        {.name = "disconnected as asked",
         .from = CONNSTATE_DISCONNECTING,
         .act = RasDisconnected,
         .up = true,
         .to = CONNSTATE_IDLE,
         .status = "Disconnected",
         .button = "Connect",
         .enabled = true,
         .records = 1},
        {.name = "disconnected without asking",
         .from = CONNSTATE_CONNECTED,
         .act = RasDisconnected,
         .up = true,
         .pass = 1,
         .to = CONNSTATE_WAITING,
         .status = "Waiting",
         .reconnectTimer = true,
         .records = 1,
         .modemClosed = true,
         .tip = "QP-715",
         .notified = kDropped},
        {.name = "disconnected while connecting: no connection, no record",
         .from = CONNSTATE_CONNECTING,
         .act = RasDisconnected,
         .pass = 1,
         .to = CONNSTATE_WAITING,
         .status = "Waiting",
         .reconnectTimer = true,
         .modemClosed = true},
        {.name = "an error with settings known to work is tried again in silence",
         .from = CONNSTATE_CONNECTING,
         .act = RasError,
         .pass = 1,
         .to = CONNSTATE_WAITING,
         .status = "Connecting",
         .reconnectTimer = true,
         .modemClosed = true,
         .tip = "QP-715\nNo modem: plug the QP-715 in"},
        {.name = "an error of a connection that was up: it dropped, and is tried again in silence",
         .from = CONNSTATE_CONNECTED,
         .act = RasError,
         .up = true,
         .pass = 1,
         .to = CONNSTATE_WAITING,
         .status = "Connecting",
         .reconnectTimer = true,
         .records = 1,
         .modemClosed = true,
         .notified = kDropped},
        {.name = "an error with settings known to work while waiting",
         .from = CONNSTATE_WAITING,
         .act = RasError,
         .pass = 1,
         .to = CONNSTATE_WAITING,
         .status = "Connecting",
         .reconnectTimer = true,
         .modemClosed = true},
        {.name = "an error with new settings ends the attempt, without a record",
         .from = CONNSTATE_CONNECTING,
         .act = RasError,
         .to = CONNSTATE_IDLE,
         .status = "Disconnected",
         .button = "Connect",
         .enabled = true,
         .reconnectTimer = true,
         .box = "Error: error 678"},
        {.name = "an error while disconnecting",
         .from = CONNSTATE_DISCONNECTING,
         .act = RasError,
         .pass = 1,
         .to = CONNSTATE_IDLE,
         .status = "Disconnected",
         .button = "Connect",
         .enabled = true,
         .reconnectTimer = true,
         .box = "Error: error 678"},
        {.name = "an error while idle is only shown",
         .from = CONNSTATE_IDLE,
         .act = RasError,
         .pass = 1,
         .to = CONNSTATE_IDLE,
         .status = "Connecting",
         .reconnectTimer = true,
         .box = "Error: error 678"},
        {.name = "the reconnect step while waiting polls the signal",
         .from = CONNSTATE_WAITING,
         .act = ReconnectTimer,
         .pass = 1,
         .to = CONNSTATE_WAIT_SIGNAL,
         .reconnectTimer = true,
         .polling = true},
        {.name = "the reconnect step while connected stops the polling and itself",
         .from = CONNSTATE_CONNECTED,
         .act = ReconnectTimer,
         .up = true,
         .pass = 1,
         .to = CONNSTATE_CONNECTED,
         .reconnectTimer = false,
         .polling = false},
        {.name = "the reconnect step while connecting",
         .from = CONNSTATE_CONNECTING,
         .act = ReconnectTimer,
         .pass = 1,
         .to = CONNSTATE_CONNECTING,
         .reconnectTimer = true},
        {.name = "the reconnect step starts afresh a modem whose APN search ended without one",
         .from = CONNSTATE_IDLE,
         .act = ReconnectAfterNoApn,
         .to = CONNSTATE_IDLE,
         .enabled = true,
         .reconnectTimer = true,
         .box = "Error: Can not find APN automatically!.",
         .modemClosed = true,
         .tip = "QP-715\nNo modem: plug the QP-715 in"},
        {.name = "the reconnect step leaves alone a modem that talks and still searches",
         .from = CONNSTATE_IDLE,
         .act = ReconnectWhileSearching,
         .to = CONNSTATE_IDLE,
         .reconnectTimer = true},
        {.name = "a usable signal redials",
         .from = CONNSTATE_WAIT_SIGNAL,
         .act = Signal,
         .pass = 1,
         .to = CONNSTATE_CONNECTING,
         .status = "Connecting",
         .reconnectTimer = true},
        {.name = "a usable signal whose dial is refused",
         .from = CONNSTATE_WAIT_SIGNAL,
         .act = Signal,
         .pass = 1,
         .dialError = 633,
         .to = CONNSTATE_WAITING,
         .status = "Waiting",
         .reconnectTimer = true,
         .box = "Error: error 633"},
        {.name = "no signal while waiting for one dials nothing",
         .from = CONNSTATE_WAIT_SIGNAL,
         .act = NoSignal,
         .pass = 1,
         .to = CONNSTATE_WAIT_SIGNAL,
         .reconnectTimer = true},
        {.name = "a signal while waiting dials nothing",
         .from = CONNSTATE_WAITING,
         .act = Signal,
         .pass = 1,
         .to = CONNSTATE_WAITING},
        {.name = "removed while connected",
         .from = CONNSTATE_CONNECTED,
         .act = Removal,
         .up = true,
         .pass = 1,
         .to = CONNSTATE_WAITING,
         .status = "Waiting",
         .reconnectTimer = true,
         .records = 1,
         .modemClosed = true,
         .tip = "QP-715\nNo modem: plug the QP-715 in",
         .notified = kDropped},
        {.name = "removed while connecting",
         .from = CONNSTATE_CONNECTING,
         .act = Removal,
         .pass = 1,
         .to = CONNSTATE_WAITING,
         .status = "Waiting",
         .reconnectTimer = true,
         .modemClosed = true},
        {.name = "removed while waiting for a signal",
         .from = CONNSTATE_WAIT_SIGNAL,
         .act = Removal,
         .pass = 1,
         .to = CONNSTATE_WAITING,
         .status = "Waiting",
         .reconnectTimer = true,
         .modemClosed = true},
        {.name = "removed while waiting",
         .from = CONNSTATE_WAITING,
         .act = Removal,
         .pass = 1,
         .to = CONNSTATE_WAITING,
         .status = "Waiting",
         .reconnectTimer = true,
         .modemClosed = true,
         .tip = "QP-715\nNo modem: plug the QP-715 in"},
        {.name = "removed while idle: the program ends",
         .from = CONNSTATE_IDLE,
         .act = Removal,
         .pass = 1,
         .to = -1},
        {.name = "removed while disconnecting: the program ends",
         .from = CONNSTATE_DISCONNECTING,
         .act = Removal,
         .pass = 1,
         .to = -1},
        {.name = "another modem's removal changes nothing",
         .from = CONNSTATE_IDLE,
         .act = OtherRemoval,
         .pass = 1,
         .to = CONNSTATE_IDLE},
        {.name = "another modem's removal while connected",
         .from = CONNSTATE_CONNECTED,
         .act = OtherRemoval,
         .up = true,
         .pass = 1,
         .to = CONNSTATE_CONNECTED},
        {.name = "an unplug reported twice ends the connection once",
         .from = CONNSTATE_CONNECTED,
         .act = RemovalTwice,
         .up = true,
         .pass = 1,
         .to = CONNSTATE_WAITING,
         .status = "Waiting",
         .reconnectTimer = true,
         .records = 1,
         .modemClosed = true,
         .notified = kDropped},
        {.name = "an arrival while our modem is open changes nothing",
         .from = CONNSTATE_CONNECTED,
         .act = Arrival,
         .up = true,
         .pass = 1,
         .to = CONNSTATE_CONNECTED},
        {.name = "a progress value outside the table changes nothing",
         .from = CONNSTATE_CONNECTING,
         .act = RasUnknown,
         .pass = 1,
         .to = CONNSTATE_CONNECTING},
        {.name = "Apply while idle stores the fields as not yet known to work",
         .from = CONNSTATE_IDLE,
         .act = Apply,
         .pass = 1,
         .to = CONNSTATE_IDLE,
         .stored = Stored::Applied},
        {.name = "Apply while waiting is refused",
         .from = CONNSTATE_WAITING,
         .act = Apply,
         .pass = 1,
         .to = CONNSTATE_WAITING,
         .box = "Error: Please disconnect before APN setting"},
        {.name = "Apply while connected is refused",
         .from = CONNSTATE_CONNECTED,
         .act = Apply,
         .up = true,
         .to = CONNSTATE_CONNECTED,
         .box = "Error: Please disconnect before APN setting"},
    };
    // Profile, fake RAS and device list are shared by all rows; each row builds its own view, loop
    // and window so nothing shown carries over.
    CTestProfile profile;
    CFakeRas ras;
    // Every dial and hang-up of the window goes to the fake until the API is uninstalled at the
    // end of the test.
    InstallRasApi(&ras);
    CListedDevices devices;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFakeView view;
        CMessageLoop loop;
        CMyUmbrixDlg window(view, view, loop, devices, view, view);
        // The tray icon is added as start-up adds it, so the tooltip and the tray picture can be
        // checked.
        window.m_pTrayIcon = std::make_unique<CTrayIcon>(view);
        window.m_pTrayIcon->AddIcon();
        // A modem object as discovery makes it, not started: only its dials matter here.
        window.m_pModem = std::make_unique<CEHSxModem>("modem-port", MakeSerialPort());
        // Kept to tell afterwards whether the act closed or replaced the modem object: only then
        // does the pointer differ.
        const CEHSxModem* modem = window.m_pModem.get();
        // With the APN known, a dial is not held back waiting for the APN search.
        window.m_bApnReady = true;
        // What the modem has reported.
        window.OnModemEvent(MODEM_EVENT_OPERATOR, 0, "Telekom.de");
        window.OnModemEvent(MODEM_EVENT_NETWORK_TYPE, 3, std::nullopt);
        window.OnModemEvent(MODEM_EVENT_SIGNAL_LEVEL, 5, std::nullopt);
        // The fields that Apply and a first successful connection are expected to store.
        view.texts[IDC_APN] = "internet";
        view.texts[IDC_USER_NAME] = "surfer";
        // A dialError of 0 lets dials succeed; up tells the fake whether a connection exists to
        // hang up.
        ras.dialError = row.dialError;
        ras.up = row.up;
        // Cleared because the window or row before may have left them set.
        g_bRasDialing = 0;
        g_bRasConnected = 0;
        g_hRasConn = kNoRasConn;
        std::uint64_t upFrom = 0;  // when the connection came up, within the window's clock
        std::uint64_t upTo = 0;
        // The connection comes up before the row's settings, state and view are prepared. That way
        // whatever RasConnected stores, shows or notifies is overwritten or cleared before the
        // act. The clock is read on both sides to bound the record's start.
        if (row.up) {
            g_bRasConnected = 1;  // as the dial's notifier leaves it
            g_hRasConn = 1;
            upFrom = TicksOf(GetLocalTime());
            window.OnRasDialEvent(RASCS_Connected, 0);
            upTo = TicksOf(GetLocalTime());
            // Totals and speeds the window must later write into the record and show as the
            // speeds.
            window.OnMessage(WindowMessage(ConnectionStatistics{.bytesSent = kSent,
                                                                .bytesReceived = kReceived,
                                                                .sendSpeed = kSpeed,
                                                                .recvSpeed = kSpeed}));
        }
        // The baseline APN settings, written after any connect so they are exactly what the Stored
        // check compares against.
        IProfile& settings = profile.Profile();
        settings.WriteProfileInt(kSectionApn, kValuePass, row.pass);
        settings.WriteProfileString(kSectionApn, kValueApn, "old.apn");
        settings.WriteProfileString(kSectionApn, kValueUser, "old-user");
        window.m_nConnectState = row.from;
        // Polling is set to the opposite of the expected value, so a row that checks polling
        // proves the act itself changed it.
        if (row.polling) {
            window.m_pModem->SetSignalPolling(!*row.polling);
        }
        // Everything earlier steps showed, boxed or notified is reset. The reconnect timer is
        // started, so rows expecting it off prove the act stopped it.
        view.texts[IDC_STATUS] = kBefore;
        view.texts[IDC_CONNECT] = kBefore;
        view.enabled.clear();
        view.boxes.clear();
        view.SetTimer(TIMER_RECONNECT, kReconnectPeriodMs);
        view.notifications.clear();
        // The history is shared by every row and test; only its growth during this act counts.
        const std::size_t recordsBefore = GetTrafficHistory().Records().size();
        // The earliest time the act could have ended a connection, the lower bound for a record's
        // end.
        const std::uint64_t before = TicksOf(GetLocalTime());

        Do(window, row.act);

        // Posted messages are looked at, not handled: only whether the window asked to close. Rows
        // with to == -1 must close, and all others must not.
        bool closes = false;
        loop.DispatchPending([&](const WindowMessage& m) { closes |= m.message == WM_CLOSE; });
        EXPECT_EQ(closes, row.to == -1);
        // A window that closes has nothing more to check on view.
        if (row.to != -1) {
            EXPECT_EQ(window.m_nConnectState, row.to);
            EXPECT_EQ(view.GetText(IDC_STATUS), row.status);
            EXPECT_EQ(view.GetText(IDC_CONNECT), row.button);
            if (row.enabled) {
                EXPECT_EQ(view.enabled.at(IDC_CONNECT), *row.enabled);
            }
            if (row.reconnectTimer) {
                EXPECT_EQ(view.TimerRuns(TIMER_RECONNECT), *row.reconnectTimer);
            }
            if (row.polling) {
                ASSERT_TRUE(window.m_pModem);
                EXPECT_EQ(window.m_pModem->SignalPolling(), *row.polling);
            }
            // Nothing of a closed modem stays on view: no operator, network or bars.
            EXPECT_EQ(window.m_pModem.get() != modem, row.modemClosed);
            EXPECT_EQ(view.GetText(IDC_OPERATOR), row.modemClosed ? "NA" : "Telekom.de");
            EXPECT_EQ(view.GetText(IDC_NETWORK_TYPE), row.modemClosed ? "NA" : "LTE");
            // A closed modem leaves no picture of its network: no service, or no modem at all.
            const bool noModem = view.toolTip.find("\nNo modem") != std::string::npos;
            if (row.modemClosed) {
                EXPECT_EQ(view.trayIcon,
                          noModem ? CTrayIcon::kNoModemIcon : CTrayIcon::kNoServiceIcon);
            } else {
                EXPECT_NE(view.trayIcon, CTrayIcon::kNoServiceIcon);
                EXPECT_NE(view.trayIcon, CTrayIcon::kNoModemIcon);
            }
            if (row.tip) {
                EXPECT_EQ(view.toolTip, row.tip);
            }
        }
        IProfile& after = profile.Profile();
        // Expected APN/PASS: unchanged rows keep row.pass. Working gives 1 and Applied gives 0,
        // because the comparison yields a bool. Example: "connected: new settings..." starts at 0
        // and must end at 1 with "internet"/"surfer".
        const bool fields = row.stored != Stored::Unchanged;
        EXPECT_EQ(after.GetProfileInt(kSectionApn, kValuePass),
                  row.stored == Stored::Unchanged ? row.pass : row.stored == Stored::Working);
        EXPECT_EQ(after.GetProfileString(kSectionApn, kValueApn), fields ? "internet" : "old.apn");
        EXPECT_EQ(after.GetProfileString(kSectionApn, kValueUser), fields ? "surfer" : "old-user");

        // A connection that ends leaves its record and no speed behind.
        const auto& records = GetTrafficHistory().Records();
        // An ASSERT here ends the whole test, so the rows after a failing one are not run.
        ASSERT_EQ(records.size() - recordsBefore, static_cast<std::size_t>(row.records));
        // The record's start lies within the clock readings around the first RasConnected. Its end
        // lies between the act and now. Its totals are those of the statistics message.
        if (row.records == 1) {
            EXPECT_GE(FileTimeTicks(records.back().ftStart), upFrom);
            EXPECT_LE(FileTimeTicks(records.back().ftStart), upTo);
            EXPECT_GE(FileTimeTicks(records.back().ftEnd), before);
            EXPECT_LE(FileTimeTicks(records.back().ftEnd), TicksOf(GetLocalTime()));
            EXPECT_EQ(records.back().dwReceived, static_cast<std::uint64_t>(kReceived));
            EXPECT_EQ(records.back().dwSent, static_cast<std::uint64_t>(kSent));
        }
        // Speeds return to "0" once a connection is recorded as ended, otherwise they show the
        // reported 46.9 KB/s.
        if (row.up) {
            const std::string speed = row.records == 1 ? "0" : kSpeedText;
            EXPECT_EQ(view.GetText(IDC_RECV_SPEED), speed);
            EXPECT_EQ(view.GetText(IDC_SEND_SPEED), speed);
        }
        // Exactly the row's box or none; a second box would fail as well.
        EXPECT_EQ(view.boxes,
                  row.box ? std::vector<std::string>{row.box} : std::vector<std::string>{});
        // One notification per connection that comes up, one per connection that drops; a
        // retry that fails says nothing.
        EXPECT_EQ(view.notifications, row.notified ? std::vector<std::string>{row.notified}
                                                   : std::vector<std::string>{});
        // Ends the row's window before its view and loop go out of scope.
        window.OnDestroy();
    }
    // Left clean for the tests that follow in the same process.
    g_bRasConnected = 0;
    g_bRasDialing = 0;
    g_hRasConn = kNoRasConn;
    InstallRasApi(nullptr);
}

// A connection that an earlier run left up (killed before it could hang up) is the window's at
// the start: shown connected with the connection's own totals, its record counting from now,
// the stored settings left as they are; Disconnect ends it.
TEST(ConnectionState, AConnectionLeftByAnEarlierRunIsTakenOverAtTheStart) {
    CTestProfile profile;
    // PASS 0 must still be 0 after the disconnect: taking over a connection does not mark the
    // stored settings as working.
    profile.Profile().WriteProfileInt(kSectionApn, kValuePass, 0);
    profile.Profile().WriteProfileString(kSectionApn, kValueApn, "old.apn");
    CFakeRas ras;
    // The fake reports one connection already up, with the totals it has carried so far.
    ras.leftOver = 1;
    // These totals are subtracted from the record. Received 7004000 minus 7000000 gives 4000, and
    // sent 5001000 minus 5000000 gives 1000.
    ras.totals = RasStatistics{5000000, 7000000, 600000};
    InstallRasApi(&ras);
    // The modem's ports as discovery finds them; they do not open, which the start survives.
    CListedDevices devices({Port("/nonexistent/qp715-at", "Cinterion ELS62 USB Com Port1"),
                            Modem("/nonexistent/qp715-data", "Cinterion ELS62 USB Modem")});
    CFakeView view;
    CMessageLoop loop;
    CMyUmbrixDlg window(view, view, loop, devices, view, view);
    const std::size_t recordsBefore = GetTrafficHistory().Records().size();
    const std::uint64_t start = TicksOf(GetLocalTime());
    // Start-up itself must find the left-over connection and take it as connected, with no dial.
    window.OnInitDialog();
    EXPECT_EQ(window.m_nConnectState, CONNSTATE_CONNECTED);
    EXPECT_EQ(view.GetText(IDC_STATUS), "Connected");
    EXPECT_EQ(view.GetText(IDC_CONNECT), "Disconnect");
    EXPECT_TRUE(view.enabled.at(IDC_CONNECT));
    // The handle and flag the window now holds for the taken-over connection.
    EXPECT_EQ(g_hRasConn, 1u);
    EXPECT_EQ(g_bRasConnected, 1);
    window.OnMessage(WindowMessage(
        ConnectionStatistics{.bytesSent = 5000000 + 1000, .bytesReceived = 7000000 + 4000}));
    // The display shows the connection's full total, not the part since the takeover.
    EXPECT_EQ(view.GetText(IDC_RECEIVED), FormatMegabytes(7004000));
    EXPECT_EQ(profile.Profile().GetProfileString(kSectionApn, kValueApn), "old.apn");

    // Disconnect must hang up the taken-over connection once.
    window.OnBnClickedConnect();
    EXPECT_EQ(ras.hangUps, 1);
    // The end of the connection arrives as posted messages, so they are handled here to reach
    // idle.
    loop.DispatchPending([&](const WindowMessage& m) { window.OnMessage(m); });
    EXPECT_EQ(window.m_nConnectState, CONNSTATE_IDLE);
    EXPECT_EQ(view.GetText(IDC_STATUS), "Disconnected");
    const auto& records = GetTrafficHistory().Records();
    ASSERT_EQ(records.size(), recordsBefore + 1);
    // The record counts from the takeover, not from when the earlier run dialled.
    EXPECT_GE(FileTimeTicks(records.back().ftStart), start);
    EXPECT_EQ(records.back().dwReceived, 4000u);
    EXPECT_EQ(records.back().dwSent, 1000u);
    EXPECT_EQ(profile.Profile().GetProfileInt(kSectionApn, kValuePass), 0);
    window.OnClose();
    // Left clean for the tests that follow in the same process.
    g_bRasConnected = 0;
    g_hRasConn = kNoRasConn;
    InstallRasApi(nullptr);
}

// Each state of a dial's progress and the status text it shows; the progress never changes the
// connection state. Connected and disconnected are transitions of their own (above).
TEST(ConnectionState, EveryProgressStateShowsItsText) {
    struct Case {
        unsigned state;
        const char* text;
    };
    // States that show no text leave kBefore in place. 15 and 0x2002 are values without a name
    // here, expected to show nothing.
    const Case cases[] = {
        {RASCS_OpenPort, "Opening port"},
        {RASCS_PortOpened, "Port opened"},
        {RASCS_ConnectDevice, "Connecting"},
        {RASCS_DeviceConnected, "Device connected"},
        {RASCS_AllDevicesConnected, "Link established"},
        {RASCS_Authenticate, "Authenticating"},
        {RASCS_AuthNotify, "Authenticated"},
        {RASCS_AuthRetry, "Retry authentication"},
        {RASCS_AuthCallback, kBefore},
        {RASCS_AuthChangePassword, kBefore},
        {RASCS_AuthProject, kBefore},
        {RASCS_AuthLinkSpeed, "Link-speed calculation starting"},
        {RASCS_AuthAck, "Authentication acknowledged."},
        {RASCS_ReAuthenticate, kBefore},
        {RASCS_Authenticated, "Authenticated"},
        {15, kBefore},
        {RASCS_Projected, kBefore},
        {RASCS_Interactive, kBefore},
        {RASCS_RetryAuthentication, "Retry authentication"},
        {RASCS_CallbackSetByCaller, kBefore},
        {RASCS_PasswordExpired, kBefore},
        {0x2002, kBefore},
    };
    CTestProfile profile;
    CFakeView view;
    CMessageLoop loop;
    CListedDevices devices;
    CMyUmbrixDlg window(view, view, loop, devices, view, view);
    for (const Case& c : cases) {
        // Reset for each case, so a case cannot inherit a state or text from the one before.
        window.m_nConnectState = CONNSTATE_CONNECTING;
        view.texts[IDC_STATUS] = kBefore;
        window.OnRasDialEvent(c.state, 0);
        EXPECT_EQ(view.GetText(IDC_STATUS), c.text) << c.state;
        EXPECT_EQ(window.m_nConnectState, CONNSTATE_CONNECTING) << c.state;
    }
    // Progress reports, known or not, never show a box.
    EXPECT_TRUE(view.boxes.empty());
}

// A hidden or minimised window lays out none of the statistics' texts: it shows the latest
// figures whichever way it comes back, with the speeds at 0 when the connection ended meanwhile,
// and the record and the tray's tooltip follow the connection and the modem throughout.
TEST(ConnectionState, AHiddenWindowShowsTheLatestStatisticsWhenItComesBack) {
    // One way of hiding the window and bringing it back; tray says whether the view offers a tray.
    struct Way {
        const char* name;
        bool tray;
        std::function<void(CMyUmbrixDlg&, CFakeView&)> hide;
        std::function<void(CMyUmbrixDlg&, CFakeView&)> back;
    };
    // Sets the flag the toolkit would set, then delivers the resize notice the window reacts to.
    const auto minimise = [](CMyUmbrixDlg& window, CFakeView& view) {
        view.minimized = true;
        window.OnSize();
    };
    // Four ways rely on the tray, and one minimises a window that has no tray.
    const Way ways[] = {
        {"auto-hide, then the tray's Show", true,
         [](CMyUmbrixDlg& window, CFakeView&) { window.OnTimer(TIMER_AUTOHIDE); },
         [](CMyUmbrixDlg& window, CFakeView&) { window.OnCommand(ID_TRAY_SHOW); }},
        {"Escape, then a double click on the tray icon", true,
         [](CMyUmbrixDlg& window, CFakeView&) { window.OnEscape(); },
         [](CMyUmbrixDlg& window, CFakeView&) { window.OnTrayNotify(WM_LBUTTONDBLCLK); }},
        {"minimised into the tray, then a second start", true, minimise,
         [](CMyUmbrixDlg& window, CFakeView&) { window.OnActivateOtherInstance(); }},
        {"Escape, then a box of the window", true,
         [](CMyUmbrixDlg& window, CFakeView&) { window.OnEscape(); },
         [](CMyUmbrixDlg& window, CFakeView&) { window.OnCommand(ID_TRAY_ABOUT); }},
        {"minimised without a tray, then restored", false, minimise,
         [](CMyUmbrixDlg& window, CFakeView& view) {
             // Restoring clears the flag first, so OnSize sees a window that is shown again.
             view.minimized = false;
             window.OnSize();
         }},
    };
    // Figures of the n-th second that tell every field from the others.
    const auto figures = [](std::int64_t n) {
        // Each field grows differently with n, so a swapped field shows. For n = 2: 2000 sent,
        // 6000000 received, 2 seconds, speeds 1002 and 48002.
        return ConnectionStatistics{.bytesSent = 1000 * n,
                                    .bytesReceived = 3000000 * n,
                                    .durationSeconds = n,
                                    .sendSpeed = 1000 + n,
                                    .recvSpeed = 48000 + n};
    };
    // The five statistics texts in a fixed order, matching the order texts builds.
    const auto shown = [](CFakeView& view) {
        return std::vector<std::string>{view.GetText(IDC_DURATION), view.GetText(IDC_RECEIVED),
                                        view.GetText(IDC_SENT), view.GetText(IDC_RECV_SPEED),
                                        view.GetText(IDC_SEND_SPEED)};
    };
    // The expected texts for a set of figures. When the connection is no longer up, both speeds
    // are kNoSpeed.
    const auto texts = [](const ConnectionStatistics& f, bool up) {
        return std::vector<std::string>{
            FormatDuration(f.durationSeconds), *FormatMegabytes(f.bytesReceived),
            *FormatMegabytes(f.bytesSent), up ? FormatSpeed(f.recvSpeed) : kNoSpeed,
            up ? FormatSpeed(f.sendSpeed) : kNoSpeed};
    };
    CTestProfile profile;
    CFakeRas ras;
    InstallRasApi(&ras);
    // A modem that discovery finds and whose port does not open: it never talks.
    CListedDevices devices({Port("/nonexistent/qp715-port", "Cinterion ELS62 USB Com Port1")});
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        CFakeView view;
        view.trayAvailable = way.tray;
        CMessageLoop loop;
        CMyUmbrixDlg window(view, view, loop, devices, view, view);
        window.OnInitDialog();
        // Discovery must have made a modem object even though its port cannot open.
        ASSERT_TRUE(window.m_pModem);
        // The flag and handle a dial's notifier would leave, so RasConnected is taken as a real
        // connection.
        g_bRasConnected = 1;
        g_hRasConn = 1;
        window.OnRasDialEvent(RASCS_Connected, 0);
        window.OnMessage(WindowMessage(figures(1)));
        EXPECT_EQ(shown(view), texts(figures(1), true));

        // Two figures per round: the first round sends seconds 2 and 3, the second sends 4 and 5.
        std::int64_t second = 1;
        // Each way runs twice: once staying connected, once with the connection ending while
        // hidden.
        for (const bool endsMeanwhile : {false, true}) {
            way.hide(window, view);
            EXPECT_TRUE(!view.visible || view.minimized);
            const auto before = shown(view);
            window.OnMessage(WindowMessage(figures(++second)));
            window.OnMessage(WindowMessage(figures(++second)));
            // The signal level reuses the second: 3 is expected as "Fair (60%)", 5 as "Excellent
            // (100%)". The tooltip must follow while the window is hidden.
            window.OnModemEvent(MODEM_EVENT_SIGNAL_LEVEL, second, std::nullopt);
            if (way.tray) {
                EXPECT_EQ(view.toolTip,
                          second == 3 ? "QP-715\nFair (60%)" : "QP-715\nExcellent (100%)");
            }
            const std::size_t records = GetTrafficHistory().Records().size();
            // A connection ending while hidden must still write its record with the last figures,
            // which were never laid out.
            if (endsMeanwhile) {
                g_bRasConnected = 0;
                window.OnRasDialEvent(RASCS_Disconnected, 0);
                ASSERT_EQ(GetTrafficHistory().Records().size(), records + 1);
                const ConnectionStatistics last = figures(second);
                EXPECT_EQ(GetTrafficHistory().Records().back().dwReceived,
                          static_cast<std::uint64_t>(last.bytesReceived));
                EXPECT_EQ(GetTrafficHistory().Records().back().dwSent,
                          static_cast<std::uint64_t>(last.bytesSent));
            }
            // While hidden, none of the new figures may reach the five texts.
            EXPECT_EQ(shown(view), before);  // nothing laid out for nobody
            way.back(window, view);
            EXPECT_TRUE(view.visible && !view.minimized);
            // Back on view, the texts show the latest figures, with the speeds at kNoSpeed if the
            // connection ended meanwhile.
            EXPECT_EQ(shown(view), texts(figures(second), !endsMeanwhile));
        }
        // Whatever OnDestroy posts is drained and dropped, not handled.
        window.OnDestroy();
        loop.DispatchPending([](const WindowMessage&) {});
    }
    // Left clean for the tests that follow in the same process.
    g_bRasConnected = 0;
    g_hRasConn = kNoRasConn;
    InstallRasApi(nullptr);
}
