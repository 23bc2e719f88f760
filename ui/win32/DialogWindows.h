#pragma once

#include <string>

#include <windows.h>

// What the program's dialog windows share.

// A window's text (a control's, a dialog's title) as the user sees it.
std::wstring WindowText(HWND window);
// The text of the dialog's control, in UTF-8.
std::string DialogItemText(HWND dialog, int id);

// A modeless dialog window shown, restored if minimised, and in front.
void BringDialogToFront(HWND dialog);
// The dialog's keys (Tab, Enter, Escape) while it is shown; true when the message was one.
bool IsDialogKeyOf(HWND dialog, MSG& message);
