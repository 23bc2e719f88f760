#include "ui/win32/ProgramIcon.h"

#include "ui/win32/ResourceIds.h"

namespace {

HICON ProgramIcon(HINSTANCE instance, int metric, UINT dpi) {
    const int size = ::GetSystemMetricsForDpi(metric, dpi);
    // Shared: the system keeps the module's icons for as long as the module is loaded, one per
    // size that the icon resource holds.
    return static_cast<HICON>(
        ::LoadImageW(instance, MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON, size, size, LR_SHARED));
}

}  // namespace

void SetProgramIcon(HWND window, HINSTANCE instance, UINT dpi) {
    ::SendMessageW(window, WM_SETICON, ICON_BIG,
                   reinterpret_cast<LPARAM>(ProgramIcon(instance, SM_CXICON, dpi)));
    ::SendMessageW(window, WM_SETICON, ICON_SMALL,
                   reinterpret_cast<LPARAM>(ProgramIcon(instance, SM_CXSMICON, dpi)));
}
