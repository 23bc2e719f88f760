/*
 * Runs the PIN and PUK dialogs modally. Each dialog shares a CodeDialog on the caller's stack with
 * its procedure, passed as DialogBoxParamW's parameter and kept in the DWLP_USER slot. Each edit
 * change reads the digits, checks them and enables OK to match. OK reads the digits again and
 * stores them in the state only if they pass. OK and Cancel empty the edits before the dialog
 * ends, and copies read only for checking are zeroed with SecureZeroMemory.
 */
#include "ui/win32/CodeDialogs.h"

#include "base/win32/WideText.h"
#include "modem/AtCommand.h"
#include "ui/CodeEntry.h"
#include "ui/win32/ResourceIds.h"

namespace {

// pin or puk is set only by a valid OK; the runner returns it, so an empty optional means Cancel
// or a close.
struct CodeDialog {
    std::optional<int> attemptsLeft;
    bool refused = false;
    std::optional<std::string> pin;
    std::optional<PukEntry> puk;
};

// The edit's digits; the edit is emptied when wipe is set.
std::string TakeDigits(HWND dialog, int id, bool wipe) {
    const HWND edit = ::GetDlgItem(dialog, id);
    wchar_t text[16] = {};
    ::GetWindowTextW(edit, text, 16);
    std::string digits = Narrow(text);
    ::SecureZeroMemory(text, sizeof text);
    if (wipe) {
        ::SetWindowTextW(edit, L"");
    }
    return digits;
}

// Limits each edit to eight characters, the longest code the dialogs take, and shows the attempts
// left, or an empty line when no count was given.
void SetUpEdits(HWND dialog, std::initializer_list<int> ids, const CodeDialog& state) {
    for (const int id : ids) {
        ::SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, 8, 0);
    }
    ::SetDlgItemTextW(dialog, IDC_CODE_ATTEMPTS,
                      state.attemptsLeft ? Wide(AttemptsText(*state.attemptsLeft)).c_str() : L"");
}

// Digits are what the edits take; a pasted text can bring anything, which OK then refuses.
const char* PukProblem(HWND dialog) {
    std::string puk = TakeDigits(dialog, IDC_PUK, false);
    std::string newPin = TakeDigits(dialog, IDC_NEW_PIN, false);
    std::string repeat = TakeDigits(dialog, IDC_REPEAT_PIN, false);
    // PukEntryProblem gives null when the three codes can be sent, or else the text to show; all
    // three copies are zeroed before either is returned.
    const char* problem = PukEntryProblem(puk, newPin, repeat);
    for (std::string* code : {&puk, &newPin, &repeat}) {
        ::SecureZeroMemory(code->data(), code->size());
    }
    return problem;
}

INT_PTR CALLBACK PinProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        const auto* state = reinterpret_cast<const CodeDialog*>(lParam);
        SetUpEdits(dialog, {IDC_PIN_CODE}, *state);
        ::ShowWindow(::GetDlgItem(dialog, IDC_PIN_REFUSED), state->refused ? SW_SHOW : SW_HIDE);
        return TRUE;
    }
    if (message != WM_COMMAND) {
        return FALSE;
    }
    auto* state = reinterpret_cast<CodeDialog*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    switch (LOWORD(wParam)) {
        case IDC_PIN_CODE:
            if (HIWORD(wParam) == EN_CHANGE) {
                // Each change checks the text again and sets OK's state; the copy is zeroed right
                // after.
                std::string pin = TakeDigits(dialog, IDC_PIN_CODE, false);
                ::EnableWindow(::GetDlgItem(dialog, IDOK), IsSimCode(pin));
                ::SecureZeroMemory(pin.data(), pin.size());
            }
            return TRUE;
        case IDOK: {
            std::string pin = TakeDigits(dialog, IDC_PIN_CODE, false);
            // Checked again here: an invalid text leaves the dialog open and zeroes its copy.
            if (IsSimCode(pin)) {
                ::SetDlgItemTextW(dialog, IDC_PIN_CODE, L"");
                // The edit is emptied first; the code then moves into the state, which
                // RunPinDialog returns.
                state->pin = std::move(pin);
                ::EndDialog(dialog, IDOK);
            } else {
                ::SecureZeroMemory(pin.data(), pin.size());
            }
            return TRUE;
        }
        case IDCANCEL:
            // Called only to empty the edit; the digits it returns are dropped.
            TakeDigits(dialog, IDC_PIN_CODE, true);
            ::EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK PukProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    constexpr int kEdits[] = {IDC_PUK, IDC_NEW_PIN, IDC_REPEAT_PIN};
    // Sets the problem line and OK's state from a single reading of the three edits, and returns
    // whether they can be sent.
    const auto check = [dialog] {
        const char* problem = PukProblem(dialog);
        ::SetDlgItemTextW(dialog, IDC_PUK_PROBLEM, problem ? Wide(problem).c_str() : L"");
        ::EnableWindow(::GetDlgItem(dialog, IDOK), problem == nullptr);
        return problem == nullptr;
    };
    const auto wipe = [dialog, &kEdits] {
        for (const int id : kEdits) {
            ::SetDlgItemTextW(dialog, id, L"");
        }
    };
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetUpEdits(dialog, {IDC_PUK, IDC_NEW_PIN, IDC_REPEAT_PIN},
                   *reinterpret_cast<const CodeDialog*>(lParam));
        // Run once at the start, so that OK and the problem line fit the empty edits before any
        // typing.
        check();
        return TRUE;
    }
    if (message != WM_COMMAND) {
        return FALSE;
    }
    auto* state = reinterpret_cast<CodeDialog*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    const int id = LOWORD(wParam);
    if ((id == IDC_PUK || id == IDC_NEW_PIN || id == IDC_REPEAT_PIN) &&
        HIWORD(wParam) == EN_CHANGE) {
        check();
        return TRUE;
    }
    // OK runs the check again; only when it passes are the codes read once more into the result
    // and the edits emptied.
    if (id == IDOK && check()) {
        state->puk =
            PukEntry{TakeDigits(dialog, IDC_PUK, false), TakeDigits(dialog, IDC_NEW_PIN, false)};
        wipe();
        ::EndDialog(dialog, IDOK);
        return TRUE;
    }
    if (id == IDCANCEL) {
        wipe();
        ::EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

std::optional<std::string> RunPinDialog(HINSTANCE instance, HWND owner,
                                        std::optional<int> attemptsLeft, bool refused) {
    CodeDialog state{attemptsLeft, refused, std::nullopt, std::nullopt};
    ::DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_PIN), owner, PinProc,
                      reinterpret_cast<LPARAM>(&state));
    return std::move(state.pin);
}

std::optional<PukEntry> RunPukDialog(HINSTANCE instance, HWND owner,
                                     std::optional<int> attemptsLeft) {
    CodeDialog state{attemptsLeft, false, std::nullopt, std::nullopt};
    ::DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_PUK), owner, PukProc,
                      reinterpret_cast<LPARAM>(&state));
    return std::move(state.puk);
}
