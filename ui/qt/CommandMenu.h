#pragma once

#include <QMenu>
#include <functional>
#include <span>

#include "ui/ControlIds.h"
#include "ui/UmbrixWindow.h"

// Fills the menu with the entries (ui/ControlIds.h), submenus included; a chosen entry goes to
// the window's OnCommand. The check boxes take their marks from the window's IsCommandChecked
// each time the menu or its submenu opens, and after each command. window gives the window of
// the moment (none: the entries do nothing and no box is checked).
void FillCommandMenu(QMenu& menu, std::span<const MenuEntry> entries,
                     std::function<IUmbrixWindow*()> window);
