#include "ui/win32/NoticeBox.h"

#include <algorithm>

#include "base/win32/WideText.h"
#include "ui/win32/ResourceIds.h"

namespace {

INT_PTR CALLBACK NoticeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        ::DestroyWindow(dialog);
        return TRUE;
    }
    return FALSE;
}

RECT RectOf(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

// Moves the window by dx, dy and grows it, in its parent's coordinates (the screen's for a
// top-level window).
void MoveBy(HWND window, int dx, int dy, int growWidth, int growHeight) {
    RECT rect = RectOf(window);
    ::MapWindowPoints(HWND_DESKTOP, ::GetAncestor(window, GA_PARENT),
                      reinterpret_cast<POINT*>(&rect), 2);
    ::SetWindowPos(window, nullptr, rect.left + dx, rect.top + dy,
                   rect.right - rect.left + growWidth, rect.bottom - rect.top + growHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

HWND OpenNoticeBox(HINSTANCE instance, HWND owner, const std::string& text,
                   const std::string& caption, const RECT& window, const RECT& workArea) {
    const HWND box =
        ::CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_NOTICE), owner, NoticeProc, 0);
    if (box == nullptr) {
        return nullptr;
    }
    const std::wstring wide = Wide(text);
    ::SetWindowTextW(box, Wide(caption).c_str());
    const HWND label = ::GetDlgItem(box, IDC_NOTICE_TEXT);
    ::SetWindowTextW(label, wide.c_str());
    // As high as the text wrapped in the label's width: the label and the box grow, the button
    // moves down.
    RECT labelRect{};
    ::GetClientRect(label, &labelRect);
    RECT needed = labelRect;
    const HDC dc = ::GetDC(label);
    const HGDIOBJ previous =
        ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(label, WM_GETFONT, 0, 0)));
    ::DrawTextW(dc, wide.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, previous);
    ::ReleaseDC(label, dc);
    const int grow = std::max(0, static_cast<int>(needed.bottom - labelRect.bottom));
    MoveBy(label, 0, 0, 0, grow);
    MoveBy(::GetDlgItem(box, IDOK), 0, grow, 0, 0);
    MoveBy(box, 0, 0, 0, grow);
    // Beside the window, on its left, where the work area has room; else in its middle.
    const RECT rect = RectOf(box);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    int left = window.left - width - 10;
    int top = std::max(workArea.top, std::min(window.top, workArea.bottom - height));
    if (left < workArea.left) {
        left = workArea.left + (workArea.right - workArea.left - width) / 2;
        top = workArea.top + (workArea.bottom - workArea.top - height) / 2;
    }
    ::SetWindowPos(box, HWND_TOP, left, top, 0, 0, SWP_NOSIZE);
    ::ShowWindow(box, SW_SHOWNORMAL);
    return box;
}
