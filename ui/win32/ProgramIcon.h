#pragma once

#include <windows.h>

// The program's icon (resource 128) as a window's big and small icon, in the sizes of the
// window's resolution (pixels per inch).
void SetProgramIcon(HWND window, HINSTANCE instance, UINT dpi);
