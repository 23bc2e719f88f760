#pragma once

#include <QMenu>
#include <functional>
#include <span>

#include "ui/ControlIds.h"

// Fills the menu with the entries (ui/ControlIds.h); a chosen entry calls command with its id.
void FillCommandMenu(QMenu& menu, std::span<const MenuEntry> entries,
                     const std::function<void(int)>& command);
