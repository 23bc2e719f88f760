#pragma once

#include <QMenu>
#include <functional>
#include <span>

#include "ui/ControlIds.h"

// Fills the menu with the entries (ui/ControlIds.h), submenus included; a chosen entry calls
// command with its id. The check boxes take their marks from checked each time the menu or its
// submenu opens, and after each command.
void FillCommandMenu(QMenu& menu, std::span<const MenuEntry> entries,
                     const std::function<void(int)>& command,
                     const std::function<bool(int)>& checked);
