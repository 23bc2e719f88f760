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
    TIMER_TRAY_WAIT = 3,  // 8 s once at start: how long a notification area may take to come
    TIMER_ALLOWANCE = 4,  // 60 s while a data allowance is set: a new day, a new period
};
constexpr int kAutoHidePeriodMs = 10000;
constexpr int kReconnectPeriodMs = 15000;
constexpr int kTrayWaitMs = 8000;
constexpr int kAllowancePeriodMs = 60000;

// An entry of a menu: what it is, its command and text.
struct MenuEntry {
    enum class Kind { Command, Check, Separator, Submenu, EndSubmenu };
    Kind kind;
    int command;  // for Command and Check
    const char* text;
};
#define QP715_MENU_ITEM(command, text) {MenuEntry::Kind::Command, command, text},
#define QP715_MENU_CHECK(command, text) {MenuEntry::Kind::Check, command, text},
#define QP715_MENU_SEPARATOR() {MenuEntry::Kind::Separator, 0, ""},
#define QP715_MENU_SUBMENU(text) {MenuEntry::Kind::Submenu, 0, text},
#define QP715_MENU_END_SUBMENU() {MenuEntry::Kind::EndSubmenu, 0, ""},
// The tray icon's menu and the window's context menu, in order.
inline constexpr MenuEntry kTrayMenu[] = {QP715_TRAY_MENU(QP715_MENU_ITEM, QP715_MENU_CHECK,
                                                          QP715_MENU_SEPARATOR, QP715_MENU_SUBMENU,
                                                          QP715_MENU_END_SUBMENU)};
inline constexpr MenuEntry kContextMenu[] = {
    QP715_CONTEXT_MENU(QP715_MENU_ITEM, QP715_MENU_CHECK, QP715_MENU_SEPARATOR, QP715_MENU_SUBMENU,
                       QP715_MENU_END_SUBMENU)};
#undef QP715_MENU_ITEM
#undef QP715_MENU_CHECK
#undef QP715_MENU_SEPARATOR
#undef QP715_MENU_SUBMENU
#undef QP715_MENU_END_SUBMENU

// Whether the id is a command of the menus above.
constexpr bool IsMenuCommand(int id) {
    return id >= ID_TRAY_ABOUT && id <= ID_DATA_ALLOWANCE;
}
