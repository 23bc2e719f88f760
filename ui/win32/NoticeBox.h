#pragma once

#include <string>

#include <windows.h>

// A box the user reads while the window goes on (dialog 156, not modal): the text, the caption,
// an OK that closes it. It stands beside the window (on its left, where the work area has room)
// rather than over what the window shows, and is as high as its text. The caller owns the box.
HWND OpenNoticeBox(HINSTANCE instance, HWND owner, const std::string& text,
                   const std::string& caption, const RECT& window, const RECT& workArea);
