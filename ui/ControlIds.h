#pragma once

#include "ui/MainDialogTable.h"

// The ids of the main window's controls (dialog 102), of its timers and of the menus' commands
// (ui/MainDialogTable.h). Every view uses these ids; the window's behaviour names controls only
// by them.
#define QP715_CONTROL_ID(name, id, ...) name = id,
enum ControlId : int { QP715_MAIN_DIALOG_CONTROLS(QP715_CONTROL_ID) };
#undef QP715_CONTROL_ID

// The window's timers.
enum TimerId : int {
    TIMER_AUTOHIDE = 1,   // 10 s: hides the window once the pointer has been away
    TIMER_RECONNECT = 2,  // 15 s: restarts the modem and redials
};
constexpr int kAutoHidePeriodMs = 10000;
constexpr int kReconnectPeriodMs = 15000;

// An entry of a menu: its command and text; command 0 is a separator.
struct MenuEntry {
    int command;
    const char* text;
};
#define QP715_MENU_ITEM(command, text) {command, text},
#define QP715_MENU_SEPARATOR() {0, ""},
// The tray icon's menu and the window's context menu, in order.
inline constexpr MenuEntry kTrayMenu[] = {QP715_TRAY_MENU(QP715_MENU_ITEM, QP715_MENU_SEPARATOR)};
inline constexpr MenuEntry kContextMenu[] = {
    QP715_CONTEXT_MENU(QP715_MENU_ITEM, QP715_MENU_SEPARATOR)};
#undef QP715_MENU_ITEM
#undef QP715_MENU_SEPARATOR
