#pragma once

// The ids of the main window's controls (dialog 102), of its timers and of the tray's commands.
// Every view uses these ids; the window's behaviour names controls only by them.
enum ControlId : int {
    IDC_CONNECT = 1000,
    IDC_ADVANCE = 1001,
    IDC_USER_NAME = 1005,
    IDC_PASSWORD = 1006,
    IDC_APN = 1007,
    IDC_LOGIN_GROUP = 1008,
    IDC_USER_NAME_CAPTION = 1009,
    IDC_PASSWORD_CAPTION = 1010,
    IDC_APN_CAPTION = 1011,
    IDC_DURATION = 1012,
    IDC_RECEIVED = 1013,
    IDC_SENT = 1014,
    IDC_RECV_SPEED = 1015,
    IDC_SEND_SPEED = 1016,
    IDC_NETWORK_TYPE = 1017,
    IDC_SIGNAL = 1018,
    IDC_OPERATOR = 1019,
    IDC_APPLY = 1020,
    IDC_PORT = 1025,
    IDC_MANUFACTURER = 1026,
    IDC_MODEL = 1027,
    IDC_IMEI = 1028,
    IDC_FIRMWARE = 1029,
    IDC_HARDWARE = 1030,
    IDC_OPERATOR_CAPTION = 1038,
    IDC_DOWNLOAD_CAPTION = 1039,
    IDC_UPLOAD_CAPTION = 1040,
    IDC_RECV_UNIT = 1041,
    IDC_SEND_UNIT = 1042,
    IDC_DURATION_CAPTION = 1043,
    IDC_DOWNLOADED_CAPTION = 1044,
    IDC_UPLOADED_CAPTION = 1045,
    IDC_STATUS = 1048,
    IDC_PORT_CAPTION = 1049,
    IDC_MANUFACTURER_CAPTION = 1050,
    IDC_MODEL_CAPTION = 1051,
    IDC_FIRMWARE_CAPTION = 1052,
    IDC_IMEI_CAPTION = 1053,
    IDC_HARDWARE_CAPTION = 1054,
    IDC_SIGNAL_PERCENT = 1055,
    IDC_AUTO_START = 1060,
    // The group boxes without an id of their own in the template.
    IDC_MODEM_INFO_GROUP = -2,
    IDC_DETAILS_GROUP = -3,
};

// The window's timers.
enum TimerId : int {
    TIMER_AUTOHIDE = 1,   // 10 s: hides the window once the pointer has been away
    TIMER_RECONNECT = 2,  // 15 s: restarts the modem and redials
};
constexpr int kAutoHidePeriodMs = 10000;
constexpr int kReconnectPeriodMs = 15000;

// Commands of the tray's menu.
enum TrayCommand : int {
    ID_TRAY_EXIT = 32773,
    ID_TRAY_SHOW = 32774,
    ID_TRAY_HISTORY = 32775,  // the traffic history window
    ID_TRAY_ABOUT = 32772,    // the About box (no system menu to carry it on Linux)
};

// An entry of a menu: its command and text; command 0 is a separator.
struct MenuEntry {
    int command;
    const char* text;
};
// The tray icon's menu and the window's context menu, in order. Both have Exit: without a
// notification area the window's menu is the one that ends the program.
inline constexpr MenuEntry kTrayMenu[] = {
    {ID_TRAY_SHOW, "Show"}, {ID_TRAY_HISTORY, "History"}, {0, ""}, {ID_TRAY_EXIT, "Exit"}};
inline constexpr MenuEntry kContextMenu[] = {{ID_TRAY_ABOUT, "About Umbrix..."},
                                             {ID_TRAY_HISTORY, "History"},
                                             {0, ""},
                                             {ID_TRAY_EXIT, "Exit"}};
