#include "tests/support/WindowFixture.h"

namespace {

struct TextCase {
    int code;
    std::optional<std::string> text;
    int control;
    std::string shown;
};

}  // namespace

TEST_F(WindowFixture, TextEventsFillTheirControls) {
    const std::string longName(5000, 'x');
    const TextCase cases[] = {
        {MODEM_EVENT_OPERATOR, "  \"Telekom.de\" ", IDC_OPERATOR, "Telekom.de"},
        {MODEM_EVENT_OPERATOR, "\"\"\"\"", IDC_OPERATOR, ""},
        {MODEM_EVENT_OPERATOR, longName, IDC_OPERATOR, longName},
        // 8-bit texts: UTF-8 as it is, anything else as Latin-1, no control character raw.
        {MODEM_EVENT_OPERATOR, "\"T\xE9l\xE9\x66onica\"", IDC_OPERATOR,
         "T\xC3\xA9l\xC3\xA9"
         "fonica"},
        {MODEM_EVENT_OPERATOR, "\"O2\r\nAT+CFUN=4\"", IDC_OPERATOR, "O2  AT+CFUN=4"},
        {MODEM_EVENT_APN, "\"internet.t-d1.de\"", IDC_APN, "internet.t-d1.de"},
        {MODEM_EVENT_APN, std::nullopt, IDC_APN, ""},
        {MODEM_EVENT_USER_NAME, " \"t-mobile\" ", IDC_USER_NAME, "t-mobile"},
        {MODEM_EVENT_PASSWORD, "\"tm\"", IDC_PASSWORD, "tm"},
        {MODEM_EVENT_IMEI, " 351234567890123 ", IDC_IMEI, "351234567890123"},
        {MODEM_EVENT_FIRMWARE, "REVISION 01.000", IDC_FIRMWARE, "REVISION 01.000"},
        {MODEM_EVENT_HARDWARE, " \"B2\"", IDC_HARDWARE, "B2"},
        {MODEM_EVENT_PORT, " /dev/ttyACM1 ", IDC_PORT, "/dev/ttyACM1"},
        // The maker's name whatever the module says; the model only for the QP-715's module.
        {MODEM_EVENT_MANUFACTURER, "Cinterion", IDC_MANUFACTURER, "Tolvane"},
        {MODEM_EVENT_MANUFACTURER, std::nullopt, IDC_MANUFACTURER, "Tolvane"},
        {MODEM_EVENT_MODEL, "ELS62-E", IDC_MODEL, "QP-715"},
        {MODEM_EVENT_MODEL, "els62", IDC_MODEL, ""},
        {MODEM_EVENT_MODEL, "EHS6", IDC_MODEL, ""},
    };
    for (const TextCase& c : cases) {
        Send(c.code, c.text);
        EXPECT_EQ(view.GetText(c.control), c.shown) << c.code << " " << c.text.value_or("<none>");
    }
}

TEST_F(WindowFixture, SignalAndNetworkTypeSetWordPercentageAndTrayPicture) {
    struct Case {
        int code;
        std::int64_t value;
        std::string word;  // for signal events
        std::string percent;
        std::string type;  // for network-type events
        int icon;
    };
    const Case cases[] = {
        // Before any network type the bars are dark blue.
        {MODEM_EVENT_SIGNAL_LEVEL, 0, "No Signal", "0%", "", 136},
        {MODEM_EVENT_NETWORK_TYPE, 3, "", "", "LTE", 131},
        {MODEM_EVENT_SIGNAL_LEVEL, 5, "Excellent", "100%", "", 135},
        {MODEM_EVENT_SIGNAL_LEVEL, 4, "Good", "80%", "", 135},
        {MODEM_EVENT_SIGNAL_LEVEL, 3, "Fair", "60%", "", 134},
        {MODEM_EVENT_SIGNAL_LEVEL, 2, "Poor", "40%", "", 133},
        {MODEM_EVENT_SIGNAL_LEVEL, 1, "Very Poor", "20%", "", 132},
        {MODEM_EVENT_SIGNAL_LEVEL, 99, "No Signal", "0%", "", 131},
        {MODEM_EVENT_SIGNAL_LEVEL, 7, "No Signal", "0%", "", 131},
        {MODEM_EVENT_SIGNAL_LEVEL, -1, "No Signal", "0%", "", 131},
        {MODEM_EVENT_SIGNAL_LEVEL, INT64_MAX, "No Signal", "0%", "", 131},
        {MODEM_EVENT_NETWORK_TYPE, 1, "", "", "GSM", 131},
        {MODEM_EVENT_NETWORK_TYPE, 2, "", "", "UMTS", 131},
        // No service: the no-service picture whatever the percentage.
        {MODEM_EVENT_SIGNAL_LEVEL, 5, "Excellent", "100%", "", 135},
        {MODEM_EVENT_NETWORK_TYPE, 0, "", "", "NA", 146},
        {MODEM_EVENT_NETWORK_TYPE, 9, "", "", "NA", 146},
        {MODEM_EVENT_NETWORK_TYPE, -3, "", "", "NA", 146},
        {MODEM_EVENT_NETWORK_TYPE, INT64_MIN, "", "", "NA", 146},
    };
    for (const Case& c : cases) {
        Post(c.code, c.value);
        if (c.code == MODEM_EVENT_SIGNAL_LEVEL) {
            EXPECT_EQ(view.GetText(IDC_SIGNAL), c.word) << c.value;
            EXPECT_EQ(view.GetText(IDC_SIGNAL_PERCENT), c.percent) << c.value;
        } else {
            EXPECT_EQ(view.GetText(IDC_NETWORK_TYPE), c.type) << c.value;
        }
        EXPECT_EQ(view.trayIcon, c.icon) << c.code << " " << c.value;
    }
    EXPECT_EQ(view.toolTip, "QP-715\nNA\nExcellent (100%)");
}

TEST(TrayIcon, PictureByNetworkClassAndPercentage) {
    struct Case {
        int networkClass;
        unsigned percent;
        int icon;
    };
    const Case cases[] = {
        {3, 100, 135}, {3, 80, 135},  {3, 79, 134},  {3, 60, 134},   {3, 40, 133}, {3, 20, 132},
        {3, 19, 131},  {3, 0, 131},   {3, 101, 131}, {1, 60, 134},   {2, 60, 134}, {4, 0, 136},
        {4, 20, 140},  {4, 100, 143}, {5, 0, 144},   {6, 20, 145},   {7, 40, 137}, {5, 60, 138},
        {5, 80, 139},  {0, 100, 146}, {8, 100, 146}, {-1, 100, 146},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTrayIcon::IconFor(c.networkClass, c.percent), c.icon)
            << c.networkClass << " " << c.percent;
    }
}

TEST_F(WindowFixture, TheApnEventEnablesConnectOnlyWhileIdle) {
    view.enabled[IDC_CONNECT] = false;
    dlg.m_nConnectState = CONNSTATE_CONNECTING;
    Send(MODEM_EVENT_APN, "web");
    EXPECT_TRUE(dlg.m_bApnReady);
    EXPECT_FALSE(view.enabled[IDC_CONNECT]);
    dlg.m_nConnectState = CONNSTATE_IDLE;
    Send(MODEM_EVENT_APN, "web");
    EXPECT_TRUE(view.enabled[IDC_CONNECT]);
}

TEST_F(WindowFixture, NoApnAndNoSimAreToldAndNoSimEndsTheProgram) {
    Send(MODEM_EVENT_APN_NOT_FOUND);
    EXPECT_EQ(view.boxes, std::vector<std::string>{"Error: Can not find APN automatically!."});
    EXPECT_TRUE(view.enabled[IDC_CONNECT]);
    EXPECT_EQ(view.GetText(IDC_ADVANCE), "Hide Detail");  // the full form, for typing the APN
    EXPECT_TRUE(Posted().empty());

    Send(MODEM_EVENT_NO_SIM);
    EXPECT_EQ(view.boxes.back(), "Error: Sim card not insert!");
    EXPECT_EQ(Posted(), std::vector<unsigned>{WM_CLOSE});
    // Unused codes, the radio switched off and codes beyond the table change nothing.
    const auto texts = view.texts;
    for (const int code : {15, 16, static_cast<int>(MODEM_EVENT_RADIO_OFF), 99, -1}) {
        Send(code, "x");
    }
    EXPECT_EQ(view.texts, texts);
}

// The full form's lower right corner 5 pixels inside the free area's, the short form from the
// same top left corner; a window taller or wider than the free area keeps its title bar on it.
TEST_F(WindowFixture, TheTwoFormsAndThePlaceAboveThePanels) {
    struct Case {
        double dpi;
        ScreenRect area;                    // the work area as the view reports it
        std::optional<ScreenRect> taskbar;  // a taskbar the area does not leave out
        int width, fullHeight, shortHeight;
        int x, y;
    };
    const Case cases[] = {
        // 1920 x 1080 with a 40-pixel panel at the bottom, left out of the area or reported.
        {96, {0, 0, 1920, 1040}, {}, 335, 475, 245, 1580, 560},
        {96, {0, 0, 1920, 1080}, ScreenRect{0, 1040, 1920, 40}, 335, 475, 245, 1580, 560},
        // The same at 120 and 144 pixels per inch: 1.25 and 1.5 times the size, cut toward zero.
        {120, {0, 0, 2400, 1300}, {}, 418, 593, 306, 1977, 702},
        {144, {0, 0, 2880, 1560}, {}, 502, 712, 367, 2373, 843},
        // A taskbar on the right, at the top or on the left: the window stays inside the rest.
        {96, {0, 0, 1860, 1080}, {}, 335, 475, 245, 1520, 600},
        {96, {0, 0, 1920, 1080}, ScreenRect{1860, 0, 60, 1080}, 335, 475, 245, 1520, 600},
        {96, {0, 32, 1920, 1048}, {}, 335, 475, 245, 1580, 600},
        {96, {0, 0, 1920, 1080}, ScreenRect{0, 0, 1920, 32}, 335, 475, 245, 1580, 600},
        {96, {0, 0, 1920, 1080}, ScreenRect{0, 0, 60, 1080}, 335, 475, 245, 1580, 600},
        // A taskbar beside the area (on another screen) takes nothing from it.
        {96, {0, 0, 1920, 1040}, ScreenRect{-1920, 1040, 1920, 40}, 335, 475, 245, 1580, 560},
        // A second screen right of the first.
        {96, {1920, 0, 1280, 984}, {}, 335, 475, 245, 2860, 504},
        // 192 pixels per inch on 1024 x 768 with a 36-pixel taskbar: the full form (950 pixels)
        // is taller than the free area, and starts at its top, at the bottom, top or left.
        {192, {0, 0, 1024, 732}, {}, 670, 950, 490, 349, 0},
        {192, {0, 0, 1024, 768}, ScreenRect{0, 732, 1024, 36}, 670, 950, 490, 349, 0},
        {192, {0, 36, 1024, 732}, {}, 670, 950, 490, 349, 36},
        {192, {0, 0, 1024, 768}, ScreenRect{0, 0, 1024, 36}, 670, 950, 490, 349, 36},
        {192, {0, 0, 1024, 768}, ScreenRect{0, 0, 48, 768}, 670, 950, 490, 349, 0},
        // Narrower than the window as well: its left edge at the free area's.
        {192, {0, 0, 640, 480}, {}, 670, 950, 490, 0, 0},
        {192, {0, 0, 640, 480}, ScreenRect{0, 0, 48, 480}, 670, 950, 490, 48, 0},
    };
    for (const Case& c : cases) {
        CFakeView fresh;
        fresh.dpiX = fresh.dpiY = c.dpi;
        fresh.area = c.area;
        fresh.taskbar = c.taskbar;
        CMyUmbrixDlg window(fresh, fresh, loop, devices, fresh, fresh);
        window.OnInitDialog();  // no modem here: the window then closes itself
        EXPECT_EQ(fresh.window, (ScreenRect{c.x, c.y, c.width, c.shortHeight})) << c.dpi;
        window.OnBnClickedAdvance();
        EXPECT_EQ(fresh.window, (ScreenRect{c.x, c.y, c.width, c.fullHeight})) << c.dpi;
        EXPECT_EQ(fresh.GetText(IDC_ADVANCE), "Hide Detail");
        for (const int id :
             {IDC_LOGIN_GROUP, IDC_USER_NAME, IDC_PASSWORD, IDC_APN, IDC_APN_CAPTION}) {
            EXPECT_TRUE(fresh.shown[id]) << id;
        }
        window.OnBnClickedAdvance();
        EXPECT_EQ(fresh.GetText(IDC_ADVANCE), "Detail");
        EXPECT_FALSE(fresh.shown[IDC_APN]);
        EXPECT_EQ(fresh.window.height, c.shortHeight);
        EXPECT_EQ(fresh.boxes, std::vector<std::string>{"Error: No Modem Found!!"});
        loop.DispatchPending([](const WindowMessage&) {});
    }
}

TEST_F(WindowFixture, StartUpStylesTheTextsAndEndsWithoutAModem) {
    dlg.m_pTrayIcon.reset();
    view.trayIcon.reset();
    dlg.OnInitDialog();
    EXPECT_EQ(view.GetText(IDC_STATUS), "Disconnected");
    EXPECT_EQ(view.styles[IDC_OPERATOR].height, 30);
    EXPECT_EQ(view.styles[IDC_OPERATOR].weight, 900);
    EXPECT_EQ(view.styles[IDC_RECV_SPEED].colour, 0x008000u);
    EXPECT_TRUE(view.styles[IDC_STATUS].right);
    EXPECT_EQ(view.trayIcon, CTrayIcon::kNoModemIcon);  // discovery found none
    EXPECT_TRUE(view.TimerRuns(TIMER_AUTOHIDE));
    EXPECT_EQ(view.boxes, std::vector<std::string>{"Error: No Modem Found!!"});
    loop.DispatchPending([&](const WindowMessage& m) { dlg.OnMessage(m); });
    EXPECT_TRUE(view.ended);
    dlg.OnDestroy();
    EXPECT_FALSE(view.trayIcon);  // the icon goes with the window
}

TEST_F(WindowFixture, WithoutANotificationAreaTheWindowNeverHidesItself) {
    CFakeView noTray;
    noTray.trayAvailable = false;
    CMyUmbrixDlg window(noTray, noTray, loop, devices, noTray, noTray);
    window.OnInitDialog();
    // Without a modem the window says only that, and ends; the notice about the missing
    // notification area follows a modem's start (WindowRoads).
    EXPECT_EQ(noTray.boxes, std::vector<std::string>{"Error: No Modem Found!!"});
    EXPECT_TRUE(noTray.normalWindow);
    EXPECT_FALSE(noTray.TimerRuns(TIMER_AUTOHIDE));
    window.OnEscape();
    window.OnMouseLeave();
    noTray.minimized = true;
    window.OnSize();
    EXPECT_TRUE(noTray.visible);
    EXPECT_FALSE(noTray.TimerRuns(TIMER_AUTOHIDE));
    loop.DispatchPending([](const WindowMessage&) {});
}

TEST_F(WindowFixture, AutoHideEscapeAndTheWayBack) {
    view.SetTimer(TIMER_AUTOHIDE, kAutoHidePeriodMs);
    dlg.OnMouseMove();  // the pointer enters: no hiding while it is there
    EXPECT_FALSE(view.TimerRuns(TIMER_AUTOHIDE));
    dlg.OnMouseLeave();
    EXPECT_EQ(view.timers[TIMER_AUTOHIDE], 10000);
    dlg.OnTimer(TIMER_AUTOHIDE);
    EXPECT_FALSE(view.visible);
    EXPECT_FALSE(view.TimerRuns(TIMER_AUTOHIDE));  // once per start

    dlg.OnTrayNotify(0x201);  // a single click does nothing
    EXPECT_FALSE(view.visible);
    dlg.OnTrayNotify(WM_LBUTTONDBLCLK);
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(view.activations, 1);
    EXPECT_FALSE(view.TimerRuns(TIMER_AUTOHIDE));  // brought back, it stays

    dlg.OnEscape();
    EXPECT_FALSE(view.visible);
    dlg.OnActivateOtherInstance();  // a second start
    EXPECT_TRUE(view.visible);
    view.minimized = true;
    dlg.OnSize();
    EXPECT_FALSE(view.visible);
    dlg.OnCommand(ID_TRAY_SHOW);
    EXPECT_TRUE(view.visible);
    EXPECT_FALSE(view.minimized);
    dlg.OnCommand(ID_TRAY_HISTORY);
    dlg.OnCommand(ID_TRAY_ABOUT);
    EXPECT_EQ(view.historyShown, 1);
    EXPECT_EQ(view.aboutShown, 1);
    EXPECT_TRUE(Posted().empty());
    dlg.OnCommand(ID_TRAY_EXIT);
    EXPECT_EQ(Posted(), std::vector<unsigned>{WM_CLOSE});
}

TEST_F(WindowFixture, AutoStartIsStoredForTheNextStart) {
    view.checked[IDC_AUTO_START] = true;
    dlg.OnBnClickedAutoStart();
    EXPECT_EQ(profile.Profile().GetProfileString("CONFIG", "AUTOCONNECT"), "YES");
    EXPECT_FALSE(dlg.m_bAutoConnectPending);
    view.checked[IDC_AUTO_START] = false;
    dlg.OnBnClickedAutoStart();
    EXPECT_EQ(profile.Profile().GetProfileString("CONFIG", "AUTOCONNECT"), "NO");
}

// The window's modal dialogs keep it in view: a window that had hidden itself shows with the
// dialog, the auto-hide does not run while it is open and runs again once it has closed; after
// a PIN or PUK the window shows the modem's new start.
TEST_F(WindowFixture, TheWindowStaysInViewWithItsDialogs) {
    struct Case {
        const char* name;
        std::function<void()> open;
        std::size_t dialogs;  // modal ones, one after the other
        bool restart;         // a PIN or PUK: the modem object starts afresh
    };
    const Case cases[] = {
        {"About", [&] { dlg.OnCommand(ID_TRAY_ABOUT); }, 1, false},
        {"a box", [&] { Send(MODEM_EVENT_APN_NOT_FOUND); }, 1, false},
        {"the PIN",
         [&] {
             view.pinAnswers = {std::string("1234")};
             Send(MODEM_EVENT_PIN_REQUIRED);
         },
         1, true},
        {"the PUK",
         [&] {
             view.pukAnswers = {PukEntry{"12345678", "4321"}};
             Send(MODEM_EVENT_PUK_REQUIRED);
         },
         2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.m_pModem = std::make_unique<CEHSxModem>("modem-port", MakeSerialPort());
        view.duringModal.clear();
        view.visible = false;  // hidden by the auto-hide before
        dlg.OnMouseLeave();    // and its next hiding under way
        c.open();
        ASSERT_EQ(view.duringModal.size(), c.dialogs);
        for (const CFakeView::DuringModal& during : view.duringModal) {
            EXPECT_TRUE(during.visible);
            EXPECT_FALSE(during.autoHideRuns);
        }
        EXPECT_TRUE(view.TimerRuns(TIMER_AUTOHIDE));
        view.visible = false;
        const int activations = view.activations;
        EXPECT_EQ(Posted(),
                  c.restart ? std::vector<unsigned>{WM_REOPEN_MODEM} : std::vector<unsigned>{});
        if (c.restart) {
            dlg.OnMessage({WM_REOPEN_MODEM, 0, 0, std::nullopt});
            EXPECT_TRUE(view.visible);
            EXPECT_EQ(view.activations, activations + 1);
        }
    }
    // The pointer inside the window when a dialog closes: no hiding; left meanwhile: hiding.
    for (const bool leaves : {false, true}) {
        dlg.OnMouseMove();
        view.whileBoxShown = [&] {
            dlg.OnMouseLeave();
            if (!leaves) {
                dlg.OnMouseMove();
            }
        };
        Send(MODEM_EVENT_APN_NOT_FOUND);
        EXPECT_EQ(view.TimerRuns(TIMER_AUTOHIDE), leaves) << leaves;
    }
}

// The window manager's close: with a tray it hides the window as Escape does; without one it
// ends the program, asking first while a connection is up.
TEST_F(WindowFixture, TheCloseBoxHidesOrEndsAndAsksBeforeDroppingAConnection) {
    struct Case {
        bool tray;
        int state;
        bool yes;
        bool shown;  // afterwards
        bool asked;
        bool ends;
    };
    const Case cases[] = {
        {true, CONNSTATE_IDLE, true, false, false, false},
        {true, CONNSTATE_CONNECTED, true, false, false, false},
        {false, CONNSTATE_IDLE, false, true, false, true},
        {false, CONNSTATE_WAITING, false, true, false, true},
        {false, CONNSTATE_CONNECTED, true, true, true, true},
        {false, CONNSTATE_CONNECTED, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tray << " " << c.state << " " << c.yes);
        CFakeView fresh;
        fresh.trayAvailable = c.tray;
        CMyUmbrixDlg window(fresh, fresh, loop, devices, fresh, fresh);
        window.OnInitDialog();  // no modem here: the window would close, which is set aside
        loop.DispatchPending([](const WindowMessage&) {});
        fresh.boxes.clear();
        window.m_nConnectState = c.state;
        fresh.yes = c.yes;
        window.OnCloseBox();
        EXPECT_EQ(fresh.visible, c.shown);
        EXPECT_EQ(fresh.boxes.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(fresh.boxes[0],
                      "QP-715: The connection is up. Hang it up and end the program?");
        }
        bool ends = false;
        loop.DispatchPending([&](const WindowMessage& m) { ends |= m.message == WM_CLOSE; });
        EXPECT_EQ(ends, c.ends);
    }
}

TEST_F(WindowFixture, ConnectWithoutAModemSaysSo) {
    view.texts[IDC_STATUS] = "Disconnected";
    dlg.OnBnClickedConnect();
    EXPECT_EQ(view.GetText(IDC_STATUS), "No modem");
    EXPECT_EQ(dlg.m_nConnectState, CONNSTATE_IDLE);
    EXPECT_EQ(view.toolTip, "QP-715\nNo modem: plug the QP-715 in");
    EXPECT_EQ(view.trayIcon, CTrayIcon::kNoModemIcon);
    EXPECT_TRUE(view.boxes.empty());
}
