#pragma once

#include <windows.h>

// The About box (dialog 100): the program's icon, name and version, and what it is built with.
// Modal; returns when the user has closed it.
void RunAboutBox(HINSTANCE instance, HWND owner);
