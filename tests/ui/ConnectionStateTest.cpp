#include "dialup/DialUp.h"
#include "dialup/DialUpState.h"
#include "stores/Settings.h"
#include "stores/TrafficHistory.h"
#include "tests/support/FakeRas.h"
#include "tests/support/FakeView.h"
#include "tests/support/ListedDevices.h"
#include "tests/support/TestProfile.h"
#include "ui/ControlIds.h"
#include "ui/MyUmbrixDlg.h"

namespace {

enum class Act {
    Button,
    AutoStart,
    RasConnected,
    RasDisconnected,
    RasError,
    ReconnectTimer,
    Signal,
    Removal,
    OtherRemoval,
    RemovalTwice,  // one unplug reported twice
    Arrival,       // a modem-class device arrives while ours is open
    RasUnknown,    // a progress value that no table knows
};

struct Row {
    const char* name;
    int from;
    Act act;
    bool up = false;         // a connection had come up (RASCS_Connected) and is recorded as up
    unsigned pass = 0;       // APN/PASS: the stored settings are known to work
    unsigned dialError = 0;  // what a dial is answered with
    int to = 0;              // the state after; -1: the window closes
    const char* status = "(before)";
    const char* button = "(before)";
    std::optional<bool> enabled;         // Connect enabled afterwards
    std::optional<bool> reconnectTimer;  // running afterwards
    int records = 0;                     // traffic records written
    const char* box = nullptr;           // the message box shown, if any
};

constexpr const char* kBefore = "(before)";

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
            window.OnRasDialEvent(RASCS_ConnectDevice, 678);
            break;
        case Act::ReconnectTimer:
            window.OnTimer(TIMER_RECONNECT);
            break;
        case Act::Signal:
            window.OnModemEvent(MODEM_EVENT_SIGNAL_LEVEL, 3, std::nullopt);
            break;
        case Act::Removal:
            window.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, "modem-port");
            break;
        case Act::OtherRemoval:
            window.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, "another-modem");
            break;
        case Act::RemovalTwice:
            window.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, "modem-port");
            window.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, "modem-port");
            break;
        case Act::Arrival:
            window.OnDeviceChange(DBT_DEVICEARRIVAL, "another-modem");
            break;
        case Act::RasUnknown:
            window.OnRasDialEvent(0x7777, 0);
            break;
    }
}

}  // namespace

// Every transition of the window's connection state, with a modem object that never talks and a
// dial-up service that answers as the row says.
TEST(ConnectionState, EveryTransition) {
    using enum Act;
// Rows leave out the trailing columns that keep their defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
    const Row rows[] = {
        {"Connect dials", CONNSTATE_IDLE, Button, false, 0, 0, CONNSTATE_CONNECTING, "Connecting",
         kBefore, false, true},
        {"Connect while disconnecting acts as from idle", CONNSTATE_DISCONNECTING, Button, false, 0,
         0, CONNSTATE_CONNECTING, "Connecting", kBefore, false},
        {"Connect whose dial is refused", CONNSTATE_IDLE, Button, false, 0, 633, CONNSTATE_IDLE,
         kBefore, kBefore, std::nullopt, true, 0, "Error: error 633"},
        {"Connect while the connection is still up dials nothing", CONNSTATE_DISCONNECTING, Button,
         true, 0, 0, CONNSTATE_DISCONNECTING},
        {"Disconnect", CONNSTATE_CONNECTED, Button, true, 0, 0, CONNSTATE_DISCONNECTING,
         "Disconnecting", kBefore, std::nullopt, false},
        {"Disconnect while waiting", CONNSTATE_WAITING, Button, false, 0, 0, CONNSTATE_IDLE,
         "Disconnected", "Connect", std::nullopt, false},
        {"Disconnect while waiting for a signal", CONNSTATE_WAIT_SIGNAL, Button, false, 0, 0,
         CONNSTATE_IDLE, "Disconnected", "Connect", std::nullopt, false},
        {"Disconnect while connecting", CONNSTATE_CONNECTING, Button, false, 0, 0, CONNSTATE_IDLE,
         "Disconnected", "Connect", std::nullopt, false},
        {"Auto Start dials", CONNSTATE_IDLE, AutoStart, false, 0, 0, CONNSTATE_CONNECTING,
         "Connecting", kBefore, false, true},
        {"Auto Start whose dial is refused waits for a signal", CONNSTATE_IDLE, AutoStart, false, 0,
         633, CONNSTATE_WAIT_SIGNAL, "Waiting", "Disconnect", std::nullopt, true, 0,
         "Error: error 633"},
        {"connected", CONNSTATE_CONNECTING, RasConnected, false, 0, 0, CONNSTATE_CONNECTED,
         "Connected", "Disconnect", true, false},
        {"connected whatever the state", CONNSTATE_IDLE, RasConnected, false, 1, 0,
         CONNSTATE_CONNECTED, "Connected", "Disconnect", true, false},
        {"disconnected as asked", CONNSTATE_DISCONNECTING, RasDisconnected, true, 0, 0,
         CONNSTATE_IDLE, "Disconnected", "Connect", true, std::nullopt, 1},
        {"disconnected without asking", CONNSTATE_CONNECTED, RasDisconnected, true, 1, 0,
         CONNSTATE_WAITING, "Waiting", kBefore, std::nullopt, true, 1},
        {"disconnected while connecting: no connection, no record", CONNSTATE_CONNECTING,
         RasDisconnected, false, 1, 0, CONNSTATE_WAITING, "Waiting", kBefore, std::nullopt, true},
        {"an error with settings known to work is tried again in silence", CONNSTATE_CONNECTING,
         RasError, false, 1, 0, CONNSTATE_WAITING, "Connecting", kBefore, std::nullopt, true},
        {"an error with settings known to work while waiting", CONNSTATE_WAITING, RasError, false,
         1, 0, CONNSTATE_WAITING, "Connecting", kBefore, std::nullopt, true},
        {"an error with new settings ends the attempt, without a record", CONNSTATE_CONNECTING,
         RasError, false, 0, 0, CONNSTATE_IDLE, "Disconnected", "Connect", true, true, 0,
         "Error: error 678"},
        {"an error while disconnecting", CONNSTATE_DISCONNECTING, RasError, false, 1, 0,
         CONNSTATE_IDLE, "Disconnected", "Connect", true, true, 0, "Error: error 678"},
        {"an error while idle is only shown", CONNSTATE_IDLE, RasError, false, 1, 0, CONNSTATE_IDLE,
         "Connecting", kBefore, std::nullopt, true, 0, "Error: error 678"},
        {"the reconnect step while waiting", CONNSTATE_WAITING, ReconnectTimer, false, 1, 0,
         CONNSTATE_WAIT_SIGNAL, kBefore, kBefore, std::nullopt, true},
        {"the reconnect step while connected", CONNSTATE_CONNECTED, ReconnectTimer, true, 1, 0,
         CONNSTATE_CONNECTED, kBefore, kBefore, std::nullopt, false},
        {"the reconnect step while connecting", CONNSTATE_CONNECTING, ReconnectTimer, false, 1, 0,
         CONNSTATE_CONNECTING, kBefore, kBefore, std::nullopt, true},
        {"a usable signal redials", CONNSTATE_WAIT_SIGNAL, Signal, false, 1, 0,
         CONNSTATE_CONNECTING, "Connecting", kBefore, std::nullopt, true},
        {"a usable signal whose dial is refused", CONNSTATE_WAIT_SIGNAL, Signal, false, 1, 633,
         CONNSTATE_WAITING, "Waiting", kBefore, std::nullopt, true, 0, "Error: error 633"},
        {"a signal while waiting dials nothing", CONNSTATE_WAITING, Signal, false, 1, 0,
         CONNSTATE_WAITING},
        {"removed while connected", CONNSTATE_CONNECTED, Removal, true, 1, 0, CONNSTATE_WAITING,
         "Waiting", kBefore, std::nullopt, true, 1},
        {"removed while connecting", CONNSTATE_CONNECTING, Removal, false, 1, 0, CONNSTATE_WAITING,
         "Waiting", kBefore, std::nullopt, true},
        {"removed while waiting for a signal", CONNSTATE_WAIT_SIGNAL, Removal, false, 1, 0,
         CONNSTATE_WAITING, "Waiting", kBefore, std::nullopt, true},
        {"removed while idle: the program ends", CONNSTATE_IDLE, Removal, false, 1, 0, -1},
        {"removed while disconnecting: the program ends", CONNSTATE_DISCONNECTING, Removal, false,
         1, 0, -1},
        {"another modem's removal changes nothing", CONNSTATE_IDLE, OtherRemoval, false, 1, 0,
         CONNSTATE_IDLE},
        {"another modem's removal while connected", CONNSTATE_CONNECTED, OtherRemoval, true, 1, 0,
         CONNSTATE_CONNECTED},
        {"an unplug reported twice ends the connection once", CONNSTATE_CONNECTED, RemovalTwice,
         true, 1, 0, CONNSTATE_WAITING, "Waiting", kBefore, std::nullopt, true, 1},
        {"an arrival while our modem is open changes nothing", CONNSTATE_CONNECTED, Arrival, true,
         1, 0, CONNSTATE_CONNECTED},
        {"a progress value outside the table changes nothing", CONNSTATE_CONNECTING, RasUnknown,
         false, 1, 0, CONNSTATE_CONNECTING},
    };
#pragma GCC diagnostic pop
    CTestProfile profile;
    CFakeRas ras;
    InstallRasApi(&ras);
    CListedDevices devices;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFakeView view;
        CMessageLoop loop;
        CMyUmbrixDlg window(view, view, loop, devices);
        // A modem object as discovery makes it, not started: only its dials matter here.
        window.m_pModem = std::make_unique<CEHSxModem>("modem-port", MakeSerialPort());
        window.m_bApnReady = true;
        view.texts[IDC_APN] = "internet";
        profile.Profile().WriteProfileInt(kSectionApn, kValuePass, row.pass);
        ras.dialError = row.dialError;
        ras.up = row.up;
        g_bRasDialing = 0;
        g_bRasConnected = 0;
        g_hRasConn = kNoRasConn;
        if (row.up) {
            g_bRasConnected = 1;  // as the dial's notifier leaves it
            g_hRasConn = 1;
            window.OnRasDialEvent(RASCS_Connected, 0);
        }
        window.m_nConnectState = row.from;
        view.texts[IDC_STATUS] = kBefore;
        view.texts[IDC_CONNECT] = kBefore;
        view.enabled.clear();
        view.SetTimer(TIMER_RECONNECT, kReconnectPeriodMs);
        const std::size_t recordsBefore = GetTrafficHistory().Records().size();

        Do(window, row.act);

        bool closes = false;
        loop.DispatchPending([&](const WindowMessage& m) { closes |= m.message == WM_CLOSE; });
        EXPECT_EQ(closes, row.to == -1);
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
        }
        EXPECT_EQ(GetTrafficHistory().Records().size() - recordsBefore,
                  static_cast<std::size_t>(row.records));
        EXPECT_EQ(view.boxes,
                  row.box ? std::vector<std::string>{row.box} : std::vector<std::string>{});
        window.OnDestroy();
    }
    g_bRasConnected = 0;
    g_bRasDialing = 0;
    g_hRasConn = kNoRasConn;
    InstallRasApi(nullptr);
}
