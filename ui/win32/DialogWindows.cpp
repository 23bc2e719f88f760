/*
 * Helpers the dialogs share: a window's text, wide or in UTF-8, a modeless dialog brought forward,
 * and its keys routed only while it is visible.
 */
#include "ui/win32/DialogWindows.h"

#include "base/win32/WideText.h"

std::wstring WindowText(HWND window) {
    // One more than the length for the terminator; the resize to the count copied drops it again.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string DialogItemText(HWND dialog, int id) {
    return Narrow(WindowText(::GetDlgItem(dialog, id)));
}

void BringDialogToFront(HWND dialog) {
    ::ShowWindow(dialog, SW_SHOW);
    if (::IsIconic(dialog)) {
        ::ShowWindow(dialog, SW_RESTORE);
    }
    ::SetForegroundWindow(dialog);
}

bool IsDialogKeyOf(HWND dialog, MSG& message) {
    return ::IsWindowVisible(dialog) && ::IsDialogMessageW(dialog, &message);
}
