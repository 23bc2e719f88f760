#pragma once

// The main window's dialog (template 102) and the tray icon's menu (149) as tables, the one
// source of both views: the C++ code builds the control ids and the template from them
// (ControlIds.h, DialogTemplate.cpp), and the Windows resource script builds its dialog and menu
// from them. A resource compiler keeps only the preprocessor's lines of a header, so this file
// holds nothing else.

#define QP715_MAIN_DIALOG_CAPTION "Pelorin.1.0.0"
// In dialog units.
#define QP715_MAIN_DIALOG_WIDTH 216
#define QP715_MAIN_DIALOG_HEIGHT 275

// The controls in template order, which is also the tab order:
// CONTROL(name, id, kind, text, x, y, width, height, alignment, tab stop), positions and sizes in
// dialog units. Kinds: PushButton, CheckBox, GroupBox, Edit, PasswordEdit, Text, CustomText (a
// CCustomStatic, which paints only what the window sets, never the template's text). The two
// group boxes without an id of their own have negative ones.
// clang-format off
#define QP715_MAIN_DIALOG_CONTROLS(CONTROL)                                                        \
    CONTROL(IDC_CONNECT, 1000, PushButton, "Connect", 136, 73, 72, 20, Left, Tab)                  \
    CONTROL(IDC_ADVANCE, 1001, PushButton, "Advance", 136, 96, 72, 20, Left, Tab)                  \
    CONTROL(IDC_APPLY, 1020, PushButton, "Apply", 162, 183, 45, 15, Left, Tab)                     \
    CONTROL(IDC_LOGIN_GROUP, 1008, GroupBox, "Login", 2, 124, 212, 77, Left, NoTab)                \
    CONTROL(IDC_MODEM_INFO_GROUP, -2, GroupBox, "Modem Info", 2, 206, 212, 67, Left, NoTab)        \
    CONTROL(IDC_DETAILS_GROUP, -3, GroupBox, "Details", 2, 59, 212, 62, Left, NoTab)               \
    CONTROL(IDC_USER_NAME, 1005, Edit, "", 8, 148, 109, 14, Left, Tab)                             \
    CONTROL(IDC_PASSWORD, 1006, PasswordEdit, "", 120, 148, 87, 14, Left, Tab)                     \
    CONTROL(IDC_APN, 1007, Edit, "", 35, 183, 123, 14, Left, Tab)                                  \
    CONTROL(IDC_OPERATOR_CAPTION, 1038, CustomText, "Operator:", 9, 4, 33, 8, Left, NoTab)         \
    CONTROL(IDC_USER_NAME_CAPTION, 1009, CustomText, "User Name:", 8, 138, 38, 8, Left, NoTab)     \
    CONTROL(IDC_PASSWORD_CAPTION, 1010, CustomText, "Password:", 120, 138, 34, 8, Left, NoTab)     \
    CONTROL(IDC_APN_CAPTION, 1011, CustomText, "APN:", 8, 184, 17, 8, Left, NoTab)                 \
    CONTROL(IDC_DOWNLOAD_CAPTION, 1039, CustomText, "Download", 103, 4, 48, 8, Right, NoTab)       \
    CONTROL(IDC_UPLOAD_CAPTION, 1040, CustomText, "Upload", 167, 4, 41, 8, Right, NoTab)           \
    CONTROL(IDC_DURATION_CAPTION, 1043, CustomText, "Duration:", 9, 34, 38, 8, Left, NoTab)        \
    CONTROL(IDC_DOWNLOADED_CAPTION, 1044, CustomText, "Downloaded:", 9, 76, 46, 8, Left, NoTab)    \
    CONTROL(IDC_UPLOADED_CAPTION, 1045, CustomText, "Uploaded:", 9, 88, 34, 8, Left, NoTab)        \
    CONTROL(IDC_DURATION, 1012, CustomText, "00:00:00", 51, 34, 40, 8, Left, NoTab)                \
    CONTROL(IDC_RECEIVED, 1013, CustomText, "0 KB", 68, 76, 45, 8, Left, NoTab)                    \
    CONTROL(IDC_SENT, 1014, CustomText, "0 KB", 68, 88, 45, 8, Left, NoTab)                        \
    CONTROL(IDC_RECV_SPEED, 1015, CustomText, "0", 101, 16, 50, 18, Right, NoTab)                  \
    CONTROL(IDC_SEND_SPEED, 1016, CustomText, "0", 162, 16, 46, 18, Right, NoTab)                  \
    CONTROL(IDC_NETWORK_TYPE, 1017, Text, "UMTS", 84, 46, 30, 8, Left, NoTab)                      \
    CONTROL(IDC_SIGNAL, 1018, Text, "Fair", 124, 46, 61, 8, Left, NoTab)                           \
    CONTROL(IDC_OPERATOR, 1019, CustomText, "NA", 9, 16, 88, 18, Left, NoTab)                      \
    CONTROL(IDC_PORT_CAPTION, 1049, CustomText, "Port:", 9, 220, 17, 8, Left, NoTab)               \
    CONTROL(IDC_PORT, 1025, Text, "NA", 67, 219, 47, 8, Left, NoTab)                               \
    CONTROL(IDC_MANUFACTURER_CAPTION, 1050, CustomText, "Manufacturer:", 9, 233, 47, 8, Left,      \
            NoTab)                                                                                 \
    CONTROL(IDC_MANUFACTURER, 1026, Text, "NA", 67, 232, 54, 8, Left, NoTab)                       \
    CONTROL(IDC_MODEL_CAPTION, 1051, CustomText, "Model:", 9, 245, 22, 8, Left, NoTab)             \
    CONTROL(IDC_MODEL, 1027, Text, "NA", 67, 244, 81, 8, Left, NoTab)                              \
    CONTROL(IDC_IMEI_CAPTION, 1053, CustomText, "IMEI:", 189, 220, 18, 8, Left, NoTab)             \
    CONTROL(IDC_FIRMWARE_CAPTION, 1052, CustomText, "Firmware:", 9, 257, 33, 8, Left, NoTab)       \
    CONTROL(IDC_HARDWARE_CAPTION, 1054, CustomText, "Hardware:", 169, 245, 35, 8, Left, NoTab)     \
    CONTROL(IDC_FIRMWARE, 1029, Text, "NA", 67, 258, 64, 8, Left, NoTab)                           \
    CONTROL(IDC_IMEI, 1028, Text, "NA", 138, 233, 69, 8, Right, NoTab)                             \
    CONTROL(IDC_HARDWARE, 1030, Text, "NA", 138, 258, 69, 8, Right, NoTab)                         \
    CONTROL(IDC_RECV_UNIT, 1041, Text, "KB/s", 133, 34, 16, 8, Left, NoTab)                        \
    CONTROL(IDC_SEND_UNIT, 1042, Text, "KB/s", 192, 34, 16, 8, Right, NoTab)                       \
    CONTROL(IDC_STATUS, 1048, CustomText, "Disconnected", 9, 46, 61, 8, Left, NoTab)               \
    CONTROL(IDC_SIGNAL_PERCENT, 1055, Text, "0%", 185, 46, 23, 8, Right, NoTab)                    \
    CONTROL(IDC_AUTO_START, 1060, CheckBox, " Auto Start ", 10, 102, 52, 10, Left, Tab)          \
    CONTROL(IDC_ALLOWANCE, 1100, Text, "", 8, 168, 199, 9, Left, NoTab)
// clang-format on

// The commands of the tray icon's menu and of the window's menus.
#define ID_TRAY_ABOUT 32772          // the About box
#define ID_TRAY_EXIT 32773           // ends the program
#define ID_TRAY_SHOW 32774           // brings the window to the front
#define ID_TRAY_HISTORY 32775        // the traffic history window
#define ID_START_WITH_DESKTOP 32776  // check box: the program starts with the desktop session
#define ID_NOTIFY_CONNECTED 32777    // check box: a desktop notification when connected
#define ID_NOTIFY_DROPPED 32778      // check box: a desktop notification when the connection drops
#define ID_TRAY_MESSAGES 32781       // the Messages window (short messages and USSD)
#define ID_NOTIFY_MESSAGE 32782      // check box: a desktop notification on a new message
#define ID_NOTIFY_ALLOWANCE 32790    // check box: desktop notifications of the data allowance
#define ID_DATA_ALLOWANCE 32791      // the data allowance's settings dialog

// The tray icon's menu (resource 149) and the window's context menu, in order:
// ITEM(command, text), CHECK(command, text) for a check box whose mark the window's behaviour
// gives, SEPARATOR() between groups, SUBMENU(text) ... END_SUBMENU() around a submenu. Both have
// Exit: without a notification area the window's menu is the one that ends the program.
#define QP715_DESKTOP_MENU(CHECK, SUBMENU, END_SUBMENU)    \
    CHECK(ID_START_WITH_DESKTOP, "Start with the desktop") \
    SUBMENU("Notifications")                               \
    CHECK(ID_NOTIFY_CONNECTED, "When connected")           \
    CHECK(ID_NOTIFY_DROPPED, "When the connection drops")  \
    CHECK(ID_NOTIFY_MESSAGE, "When a message arrives")     \
    CHECK(ID_NOTIFY_ALLOWANCE, "When the data allowance runs low") END_SUBMENU()
#define QP715_TRAY_MENU(ITEM, CHECK, SEPARATOR, SUBMENU, END_SUBMENU) \
    ITEM(ID_TRAY_SHOW, "Show")                                        \
    ITEM(ID_TRAY_HISTORY, "History")                                  \
    ITEM(ID_TRAY_MESSAGES, "Messages")                                \
    ITEM(ID_DATA_ALLOWANCE, "Data allowance...")                      \
    SEPARATOR()                                                       \
    QP715_DESKTOP_MENU(CHECK, SUBMENU, END_SUBMENU) SEPARATOR() ITEM(ID_TRAY_EXIT, "Exit")
#define QP715_CONTEXT_MENU(ITEM, CHECK, SEPARATOR, SUBMENU, END_SUBMENU) \
    ITEM(ID_TRAY_ABOUT, "About Umbrix...")                               \
    ITEM(ID_TRAY_HISTORY, "History")                                     \
    ITEM(ID_TRAY_MESSAGES, "Messages")                                   \
    ITEM(ID_DATA_ALLOWANCE, "Data allowance...")                         \
    SEPARATOR()                                                          \
    QP715_DESKTOP_MENU(CHECK, SUBMENU, END_SUBMENU) SEPARATOR() ITEM(ID_TRAY_EXIT, "Exit")
