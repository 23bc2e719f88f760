#pragma once

// The Windows program's resources (resources/qp715-manager.rc) and the ids of their controls,
// for the resource script and the C++ code alike (a resource compiler keeps only the
// preprocessor's lines of a header). The main window's controls are in ui/MainDialogTable.h.

// Dialogs.
#define IDD_ABOUTBOX 100
#define IDD_MAIN 102
#define IDD_HISTORY 150
#define IDD_PIN 154
#define IDD_PUK 155
#define IDD_NOTICE 156
#define IDD_MESSAGES 160
#define IDD_ALLOWANCE 161
// The tray icon's menu, the strings, the icons (128 the program's, 131 to 146 the tray's).
#define IDR_TRAY_MENU 149
#define IDS_ABOUTBOX 101
#define IDS_SOCKETS_INIT_FAILED 103
#define IDI_PROGRAM 128
// The About box's item of the window's system menu.
#define IDM_ABOUTBOX 0x0010

// Dialog 100.
#define IDC_ABOUT_VERSION 1070
// Dialog 150.
#define IDC_HISTORY_FROM 1033
#define IDC_HISTORY_TO 1034
#define IDC_HISTORY_LIST 1035
#define IDC_HISTORY_DOWNLOADED 1036
#define IDC_HISTORY_UPLOADED 1037
#define IDC_HISTORY_CHART 1071
#define IDC_HISTORY_LOADING 1072
#define IDC_HISTORY_FROM_LABEL 1073
#define IDC_HISTORY_TO_LABEL 1074
// Dialogs 154 and 155.
#define IDC_PIN_LABEL 1056
#define IDC_PIN_CODE 1059
#define IDC_CODE_ATTEMPTS 1075
#define IDC_PIN_REFUSED 1076
#define IDC_PUK_TEXT 1077
#define IDC_PUK 1078
#define IDC_NEW_PIN 1079
#define IDC_REPEAT_PIN 1080
#define IDC_PUK_PROBLEM 1081
// Dialog 156.
#define IDC_NOTICE_TEXT 1082
// Dialog 160.
#define IDC_MESSAGES_LIST 1090
#define IDC_MESSAGES_TEXT 1091
#define IDC_MESSAGES_DELETE 1092
#define IDC_USSD_CODE_LABEL 1093
#define IDC_USSD_CODE 1094
#define IDC_USSD_SEND 1095
#define IDC_USSD_ANSWER 1096
#define IDC_USSD_REPLY_LABEL 1097
#define IDC_USSD_REPLY 1098
#define IDC_USSD_REPLY_SEND 1099
// Dialog 161.
#define IDC_ALLOWANCE_ON 1101
#define IDC_ALLOWANCE_VOLUME 1102
#define IDC_ALLOWANCE_DAY 1103
#define IDC_ALLOWANCE_BOTH 1104
#define IDC_ALLOWANCE_RECEIVED 1105
#define IDC_ALLOWANCE_WARNING 1106
#define IDC_ALLOWANCE_HANG_UP 1107

// The custom controls' window classes.
#define QP715_CUSTOM_STATIC_CLASS "QP715CustomStatic"
#define QP715_HISTORY_CHART_CLASS "QP715HistoryChart"
