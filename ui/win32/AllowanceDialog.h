#pragma once

#include <optional>

#include "ui/AllowanceEntry.h"

#include <windows.h>

// "Data allowance" (dialog 160), modal, filled in as given: what the user typed on OK, or nothing
// on Cancel. The window checks it (CheckAllowanceEntry).
std::optional<AllowanceEntry> RunAllowanceDialog(HINSTANCE instance, HWND owner,
                                                 const AllowanceEntry& shown);
