#pragma once

#include <string>

#include <windows.h>

// What the controls this program paints itself (the custom texts, the History's chart) share.

// Registers the window class of such a control; true when it is there (also from before).
bool RegisterPaintedClass(HINSTANCE instance, WNDPROC procedure, const wchar_t* name);

// How wide the text is in the device context's font.
int TextWidth(HDC dc, const std::wstring& text);
