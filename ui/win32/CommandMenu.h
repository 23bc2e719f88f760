#pragma once

#include <functional>
#include <span>

#include "ui/ControlIds.h"

#include <windows.h>

// A popup menu made from the entries (ui/ControlIds.h), submenus included; the caller owns it.
HMENU MakeCommandMenu(std::span<const MenuEntry> entries);
// Sets the marks of the entries' check boxes in the menu (or any menu made from them) from
// checked, before the menu opens.
void CheckMenuCommands(HMENU menu, std::span<const MenuEntry> entries,
                       const std::function<bool(int)>& checked);
