/*
 * Runs the data allowance dialog modally. The entry to show reaches the dialog procedure through
 * DialogBoxParamW's parameter and is kept in the dialog's DWLP_USER slot. On OK it is overwritten
 * with the controls' values and marked taken, so the caller can tell OK apart from Cancel or a
 * close.
 */
#include "ui/win32/AllowanceDialog.h"

#include <string>

#include "base/win32/WideText.h"
#include "ui/win32/DialogWindows.h"
#include "ui/win32/ResourceIds.h"

namespace {

// Lives on RunAllowanceDialog's stack for the dialog's whole life; taken stays false unless the OK
// branch ran.
struct AllowanceDialog {
    AllowanceEntry entry;
    bool taken = false;
};

bool Checked(HWND dialog, int id) {
    return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

void Check(HWND dialog, int id, bool checked) {
    ::CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

INT_PTR CALLBACK AllowanceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        const auto& entry = reinterpret_cast<AllowanceDialog*>(lParam)->entry;
        Check(dialog, IDC_ALLOWANCE_ON, entry.enabled);
        ::SetDlgItemTextW(dialog, IDC_ALLOWANCE_VOLUME, Wide(entry.volume).c_str());
        ::SetDlgItemTextW(dialog, IDC_ALLOWANCE_DAY, Wide(entry.startDay).c_str());
        // Exactly one of the two radio buttons is set, chosen by receivedOnly, so reading back
        // IDC_ALLOWANCE_RECEIVED alone recovers the flag.
        Check(dialog, entry.receivedOnly ? IDC_ALLOWANCE_RECEIVED : IDC_ALLOWANCE_BOTH, true);
        ::SetDlgItemTextW(dialog, IDC_ALLOWANCE_WARNING, Wide(entry.warning).c_str());
        Check(dialog, IDC_ALLOWANCE_HANG_UP, entry.hangUp);
        return TRUE;
    }
    if (message != WM_COMMAND) {
        return FALSE;
    }
    const int id = LOWORD(wParam);
    if (id == IDOK) {
        auto* state = reinterpret_cast<AllowanceDialog*>(::GetWindowLongPtrW(dialog, DWLP_USER));
        // The fields are given in AllowanceEntry's declaration order; the texts go back as typed,
        // without any checking here.
        state->entry = {Checked(dialog, IDC_ALLOWANCE_ON),
                        DialogItemText(dialog, IDC_ALLOWANCE_VOLUME),
                        DialogItemText(dialog, IDC_ALLOWANCE_DAY),
                        Checked(dialog, IDC_ALLOWANCE_RECEIVED),
                        DialogItemText(dialog, IDC_ALLOWANCE_WARNING),
                        Checked(dialog, IDC_ALLOWANCE_HANG_UP)};
        state->taken = true;
        ::EndDialog(dialog, IDOK);
        return TRUE;
    }
    if (id == IDCANCEL) {
        ::EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

std::optional<AllowanceEntry> RunAllowanceDialog(HINSTANCE instance, HWND owner,
                                                 const AllowanceEntry& shown) {
    AllowanceDialog state{shown};
    ::DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_ALLOWANCE), owner, AllowanceProc,
                      reinterpret_cast<LPARAM>(&state));
    // Cancel, or a close by the title bar's box, which sends IDCANCEL, leaves taken false.
    if (!state.taken) {
        return std::nullopt;
    }
    return state.entry;
}
