// The window with the desktop around it: started by hand or in the background (as the desktop
// starts it), with and without a modem and a notification area; the stick that comes and goes;
// a notification area that comes late; the desktop's notifications and the menus' check boxes.

#include <gtest/gtest.h>

#include "dialup/DialUp.h"
#include "modem/DialUpState.h"
#include "stores/AppProfile.h"
#include "stores/Settings.h"
#include "tests/support/FakeRas.h"
#include "tests/support/FakeView.h"
#include "tests/support/ListedDevices.h"
#include "tests/support/TestProfile.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowOnSimulator.h"
#include "ui/ControlIds.h"
#include "ui/MyUmbrixDlg.h"

namespace {

constexpr const char* kModemPort = "/nonexistent/qp715-port";
constexpr const char* kNoModemTip = "QP-715\nNo modem: plug the QP-715 in";
constexpr const char* kConnected = "Connected to Telekom.de|";
constexpr const char* kDropped = "The connection dropped; reconnecting|";

// A modem that discovery finds, with its dial-up device, and whose port does not open: it never
// talks.
std::vector<DeviceInfo> AModem() {
    return {Port(kModemPort, "Cinterion ELS62 USB Com Port1"),
            Modem("/nonexistent/qp715-data", "Cinterion ELS62 USB Modem")};
}

// The window's own messages that it posted to itself, handled; whether one was WM_CLOSE.
bool Closes(CMyUmbrixDlg& window, CMessageLoop& loop) {
    bool closes = false;
    loop.DispatchPending([&](const WindowMessage& m) {
        closes |= m.message == WM_CLOSE;
        if (m.message != WM_CLOSE) {
            window.OnMessage(m);
        }
    });
    return closes;
}

// A window started without a notification area, its start's own messages handled.
struct CStartWithoutTray {
    CStartWithoutTray(IDeviceList& devices, bool background)
        : window(view, view, loop, devices, view, view) {
        view.trayAvailable = false;
        view.visible = false;
        window.OnInitDialog(background);
        closes = Closes(window, loop);
    }
    ~CStartWithoutTray() { window.OnDestroy(); }
    CStartWithoutTray(const CStartWithoutTray&) = delete;
    CStartWithoutTray& operator=(const CStartWithoutTray&) = delete;

    CFakeView view;
    CMessageLoop loop;
    CMyUmbrixDlg window;
    bool closes = false;
};

}  // namespace

// Started by hand the program ends without a modem; started in the background it waits for one
// instead, out of view, and takes it when it arrives, as a start would. An unplug while idle
// ends a program started by hand and returns one in the background to waiting.
TEST(Desktop, TheStartByHandOrInTheBackgroundAndTheStickThatComesAndGoes) {
    struct Case {
        const char* name;
        bool background;
        bool tray;
        bool modem;  // plugged in at the start
        bool shown;  // the window in view after the start
        bool endsWithoutModem;
    };
    const Case cases[] = {
        {"by hand without a modem: told, and the program ends", false, true, false, true, true},
        {"by hand with a modem: in view", false, true, true, true, true},
        {"by hand without a notification area", false, false, false, true, true},
        {"in the background without a modem: waits in the tray", true, true, false, false, false},
        {"in the background with a modem: in the tray", true, true, true, false, false},
        {"in the background without a notification area or a modem: nothing in view", true, false,
         false, false, false},
        {"in the background without a notification area: in view, nothing else brings it", true,
         false, true, true, false},
    };
    CTestProfile profile;
    CFakeRas ras;
    InstallRasApi(&ras);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeView view;
        view.visible = false;
        view.trayAvailable = c.tray;
        CMessageLoop loop;
        CListedDevices devices(c.modem ? AModem() : std::vector<DeviceInfo>{});
        CMyUmbrixDlg window(view, view, loop, devices, view, view);
        window.OnInitDialog(c.background);
        EXPECT_EQ(view.styles[IDC_OPERATOR].height, 30);  // the texts are styled in any case
        EXPECT_EQ(view.visible, c.shown);
        EXPECT_EQ(view.normalWindow, !c.tray);
        const bool told = !c.modem && !c.background;
        EXPECT_EQ(view.boxes, told ? std::vector<std::string>{"Error: No Modem Found!!"}
                                   : std::vector<std::string>{});
        EXPECT_EQ(Closes(window, loop), told);
        if (told) {
            continue;
        }
        // The tray shows whether there is a modem: empty bars until it reports, else the
        // no-modem picture and what to do.
        EXPECT_EQ(view.GetText(IDC_STATUS), c.modem ? "Disconnected" : "No modem");
        if (c.tray) {
            EXPECT_EQ(view.trayIcon, c.modem ? CTrayIcon::kNoServiceIcon : CTrayIcon::kNoModemIcon);
            EXPECT_EQ(view.toolTip, c.modem ? "QP-715" : kNoModemTip);
        }
        if (!c.modem) {
            // The stick is plugged in: taken as a start takes it, Auto Start read then.
            profile.Profile().WriteProfileString(kSectionConfig, kValueAutoConnect, kAutoConnectOn);
            devices.Set(AModem());
            window.OnDeviceChange(DBT_DEVICEARRIVAL, kModemPort);
            ASSERT_TRUE(window.m_pModem);
            EXPECT_TRUE(view.visible || c.tray);  // in view where nothing else brings it
            EXPECT_TRUE(view.checked[IDC_AUTO_START]);
            EXPECT_TRUE(window.m_bAutoConnectPending);
            EXPECT_EQ(view.GetText(IDC_STATUS), "Disconnected");
            if (c.tray) {
                EXPECT_EQ(view.trayIcon, CTrayIcon::kNoServiceIcon);
                EXPECT_EQ(view.toolTip, "QP-715");
            }
            profile.Profile().WriteProfileString(kSectionConfig, kValueAutoConnect,
                                                 kAutoConnectOff);
        }
        // Pulled out while idle.
        devices.Set({});
        window.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, kModemPort);
        EXPECT_EQ(Closes(window, loop), c.endsWithoutModem);
        if (!c.endsWithoutModem) {
            EXPECT_FALSE(window.m_pModem);
            EXPECT_EQ(window.m_nConnectState, CONNSTATE_IDLE);
            EXPECT_EQ(view.GetText(IDC_STATUS), "No modem");
            EXPECT_FALSE(view.TimerRuns(TIMER_RECONNECT));
            if (c.tray) {
                EXPECT_EQ(view.trayIcon, CTrayIcon::kNoModemIcon);
                EXPECT_EQ(view.toolTip, kNoModemTip);
            }
        }
        EXPECT_TRUE(view.boxes.empty());
        window.OnDestroy();
        loop.DispatchPending([](const WindowMessage&) {});
    }
    InstallRasApi(nullptr);
}

// A notification area that comes after the program (a panel started later at login) gets the
// icon, and the window hides into it from then on; nothing is said about a missing one, or
// remembered as said, before the time for it has passed. Without one, a window in view says so
// in a notice and one waiting in the background in a desktop notification, once for good.
TEST(Desktop, ANotificationAreaThatComesLateGetsTheIconAndNoneIsToldOnceItsTimeIsOver) {
    CTestProfile profile;
    CFakeRas ras;
    InstallRasApi(&ras);
    const auto told = [&] {
        return profile.Profile().GetProfileString(kSectionConfig, kValueNoTrayTold) == kTold;
    };
    CListedDevices devices(AModem());
    CListedDevices none;
    {
        CStartWithoutTray start(devices, false);
        CFakeView& view = start.view;
        EXPECT_FALSE(start.closes);
        EXPECT_TRUE(view.visible && view.normalWindow);
        start.window.OnTrayAreaAppeared();  // announced, but not there for the window: nothing
        EXPECT_FALSE(view.trayIcon);
        ASSERT_TRUE(view.TimerRuns(TIMER_TRAY_WAIT));
        view.trayAvailable = true;
        start.window.OnTrayAreaAppeared();
        EXPECT_EQ(view.trayIcon, CTrayIcon::kNoServiceIcon);
        EXPECT_EQ(view.toolTip, "QP-715");
        EXPECT_FALSE(view.normalWindow);
        EXPECT_TRUE(view.visible);
        EXPECT_TRUE(view.TimerRuns(TIMER_AUTOHIDE));
        EXPECT_FALSE(view.TimerRuns(TIMER_TRAY_WAIT));
        start.window.OnEscape();
        EXPECT_FALSE(view.visible);  // into the tray
        EXPECT_TRUE(view.notices.empty());
        EXPECT_FALSE(told());
    }
    {
        CStartWithoutTray start(devices, false);
        EXPECT_TRUE(start.view.notices.empty());
        start.window.OnTimer(TIMER_TRAY_WAIT);
        ASSERT_EQ(start.view.notices.size(), 1u);
        EXPECT_NE(start.view.notices[0].find("no notification area"), std::string::npos);
        EXPECT_FALSE(start.view.TimerRuns(TIMER_TRAY_WAIT));
        EXPECT_TRUE(start.view.notifications.empty());
        EXPECT_TRUE(told());
    }
    profile.Profile().DeleteProfileValue(kSectionConfig, kValueNoTrayTold);
    {
        // In the background, waiting for a modem with nothing in view.
        CStartWithoutTray start(none, true);
        EXPECT_FALSE(start.view.visible);
        start.window.OnTimer(TIMER_TRAY_WAIT);
        EXPECT_TRUE(start.view.notices.empty());
        EXPECT_EQ(start.view.notifications,
                  std::vector<std::string>{"QP-715 Manager waits for the modem|This desktop has "
                                           "no notification area: the window shows when the "
                                           "QP-715 is plugged in."});
        EXPECT_TRUE(told());
    }
    {
        // Told once: the next start without a notification area waits for none.
        CStartWithoutTray start(devices, false);
        EXPECT_FALSE(start.closes);
        EXPECT_FALSE(start.view.TimerRuns(TIMER_TRAY_WAIT));
    }
    InstallRasApi(nullptr);
}

// The menus' check boxes: "Start with the desktop" turns the desktop's entry on and off (a
// failure is told, the box stays as it was); each kind of notification is switched in the
// profile, where the next start finds it.
TEST_F(WindowFixture, TheMenusCheckBoxesStartWithTheDesktopAndSwitchEachNotification) {
    EXPECT_FALSE(dlg.IsCommandChecked(ID_START_WITH_DESKTOP));
    dlg.OnCommand(ID_START_WITH_DESKTOP);
    EXPECT_TRUE(view.startsWithDesktop);
    EXPECT_TRUE(dlg.IsCommandChecked(ID_START_WITH_DESKTOP));
    view.desktopStartProblem = "The desktop's autostart entry cannot be written.";
    dlg.OnCommand(ID_START_WITH_DESKTOP);
    EXPECT_TRUE(dlg.IsCommandChecked(ID_START_WITH_DESKTOP));
    EXPECT_EQ(view.boxes,
              std::vector<std::string>{"Error: The desktop's autostart entry cannot be written."});
    view.desktopStartProblem.reset();
    dlg.OnCommand(ID_START_WITH_DESKTOP);
    EXPECT_FALSE(view.startsWithDesktop);

    struct Kind {
        int command;
        const char* value;
    };
    for (const Kind kind : {Kind{ID_NOTIFY_CONNECTED, kValueNotifyConnected},
                            Kind{ID_NOTIFY_DROPPED, kValueNotifyDropped},
                            Kind{ID_NOTIFY_MESSAGE, kValueNotifyMessage}}) {
        EXPECT_TRUE(dlg.IsCommandChecked(kind.command));  // on until switched off
        dlg.OnCommand(kind.command);
        EXPECT_FALSE(dlg.IsCommandChecked(kind.command));
        EXPECT_EQ(profile.Profile().GetProfileString(kSectionConfig, kind.value), kNotifyOff);
    }
    // Only the kind switched off is silent.
    dlg.OnCommand(ID_NOTIFY_DROPPED);
    EXPECT_EQ(profile.Profile().GetProfileString(kSectionConfig, kValueNotifyDropped), kNotifyOn);
    Send(MODEM_EVENT_OPERATOR, "Telekom.de");
    dlg.m_nConnectState = CONNSTATE_CONNECTING;
    dlg.OnRasDialEvent(RASCS_Connected, 0);
    dlg.OnRasDialEvent(RASCS_Disconnected, 0);
    EXPECT_EQ(view.notifications, std::vector<std::string>{kDropped});
    EXPECT_FALSE(dlg.IsCommandChecked(ID_TRAY_SHOW));  // no check box
}

// The road of a day with the stick, on the simulator: started in the background without it, the
// program takes it when it is plugged in and connects with Auto Start; each connection that
// comes up and each drop is told once (a drop once however many retries follow), as long as its
// kind is switched on; an unplug while idle returns to waiting, and the next plug-in connects
// again.
TEST(Desktop, ADayWithTheStickInTheBackground) {
    CWindowOnSimulator road("", TestScopedName("qp715-day"));
    ASSERT_EQ(road.setUp, CPlatformServices::SetUpResult::Ok) << road.setUpError;
    AppProfile().WriteProfileString(kSectionConfig, kValueAutoConnect, kAutoConnectOn);
    const auto unplug = [&] {
        road.Simulator()->Unplug(true);
        ASSERT_TRUE(road.RunUntil([&] { return !road.dlg->m_pModem; }));
    };
    ASSERT_TRUE(road.UnplugBeforeStart());
    road.view.visible = false;
    road.dlg->OnInitDialog(true);
    EXPECT_FALSE(road.view.visible);
    EXPECT_EQ(road.view.trayIcon, CTrayIcon::kNoModemIcon);
    EXPECT_EQ(road.view.toolTip, kNoModemTip);

    road.Simulator()->Replug();
    ASSERT_TRUE(road.RunUntilState(CONNSTATE_CONNECTED));
    EXPECT_EQ(road.view.notifications, std::vector<std::string>{kConnected});

    // A drop, and the reconnect step's redial.
    const auto dropAndRedial = [&] {
        road.Simulator()->DropDataCall();
        ASSERT_TRUE(road.RunUntilState(CONNSTATE_WAITING));
        ASSERT_TRUE(road.Fire(TIMER_RECONNECT));
        ASSERT_TRUE(road.RunUntilApn());
        ASSERT_TRUE(road.Fire(TIMER_RECONNECT));
        ASSERT_TRUE(road.RunUntilState(CONNSTATE_CONNECTED));
    };
    dropAndRedial();
    EXPECT_EQ(road.view.notifications,
              (std::vector<std::string>{kConnected, kDropped, kConnected}));
    road.dlg->OnCommand(ID_NOTIFY_CONNECTED);
    road.dlg->OnCommand(ID_NOTIFY_DROPPED);
    dropAndRedial();
    EXPECT_EQ(road.view.notifications.size(), 3u);  // switched off: none

    road.dlg->OnBnClickedConnect();  // Disconnect
    ASSERT_TRUE(road.RunUntilState(CONNSTATE_IDLE));
    unplug();
    road.loop.DispatchPending([&](const WindowMessage& m) { road.dlg->OnMessage(m); });
    EXPECT_FALSE(road.view.ended);
    EXPECT_EQ(road.view.trayIcon, CTrayIcon::kNoModemIcon);
    EXPECT_EQ(road.view.GetText(IDC_STATUS), "No modem");
    road.Simulator()->Replug();
    ASSERT_TRUE(road.RunUntilState(CONNSTATE_CONNECTED));
    EXPECT_EQ(road.view.notifications.size(), 3u);
    road.dlg->OnClose();
}
