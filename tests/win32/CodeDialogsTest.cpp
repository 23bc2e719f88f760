// The SIM's code dialogs of the Windows program (dialogs 154 and 155) as the user meets them:
// the test's thread runs the modal dialog, another types into it as a keyboard would.

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "tests/win32/DesktopProbe.h"
#include "ui/CodeEntryTexts.h"
#include "ui/win32/AllowanceDialog.h"
#include "ui/win32/CodeDialogs.h"
#include "ui/win32/ResourceIds.h"

using namespace std::chrono_literals;

namespace {

// Each character as the edit receives it from the keyboard.
void Type(HWND dialog, int id, const std::string& text) {
    const HWND edit = ::GetDlgItem(dialog, id);
    for (const char c : text) {
        ::SendMessageW(edit, WM_CHAR, static_cast<WPARAM>(c), 0);
    }
}

bool Enabled(HWND dialog, int id) {
    return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE;
}

bool Masked(HWND dialog, int id) {
    return ::SendDlgItemMessageW(dialog, id, EM_GETPASSWORDCHAR, 0, 0) != 0;
}

// The dialog with this caption of this program, once it is shown.
HWND DialogNamed(const wchar_t* caption) {
    HWND dialog = nullptr;
    WaitUntil([&] { return (dialog = ::FindWindowW(L"#32770", caption)) != nullptr; }, 20s);
    return dialog && WaitUntil([&] { return ::IsWindowVisible(dialog) != FALSE; }, 20s) ? dialog
                                                                                        : nullptr;
}

// What the user saw, one entry a look.
using Seen = std::vector<std::string>;

// The user's side, on a thread of its own: once the dialog with this caption shows, act looks
// at it and works with it.
template <typename Act>
std::future<Seen> AsUser(const wchar_t* caption, Act act) {
    return std::async(std::launch::async, [caption, act] {
        Seen seen;
        if (const HWND dialog = DialogNamed(caption)) {
            act(dialog, seen);
        }
        return seen;
    });
}

}  // namespace

// The PIN dialog says how many attempts are left and that the last PIN was refused, masks what
// is typed and takes digits only, and lets OK send only a PIN of 4 to 8 digits.
TEST(Win32CodeDialogs, ThePinDialogTakesAPinOfFourToEightDigits) {
    auto user = AsUser(L"" QP715_PIN_TITLE, [](HWND dialog, Seen& seen) {
        seen.push_back(ControlText(dialog, IDC_CODE_ATTEMPTS));
        seen.push_back(::IsWindowVisible(::GetDlgItem(dialog, IDC_PIN_REFUSED)) ? "refused" : "");
        seen.push_back(Masked(dialog, IDC_PIN_CODE) ? "masked" : "");
        Type(dialog, IDC_PIN_CODE, "1x23");
        seen.push_back(std::to_string(ControlText(dialog, IDC_PIN_CODE).size()));
        seen.push_back(Enabled(dialog, IDOK) ? "OK" : "");
        Type(dialog, IDC_PIN_CODE, "4");
        seen.push_back(Enabled(dialog, IDOK) ? "OK" : "");
        ::SendMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    const std::optional<std::string> pin =
        RunPinDialog(::GetModuleHandleW(nullptr), nullptr, 2, true);
    EXPECT_EQ(user.get(), (Seen{"2 attempts left", "refused", "masked", "3", "", "OK"}));
    EXPECT_EQ(pin, std::optional<std::string>("1234"));
}

// The PUK dialog says what is still missing, and gives the PUK and the new PIN once the PUK has
// 8 digits and the new PIN was typed twice alike; Cancel gives nothing.
TEST(Win32CodeDialogs, ThePukDialogSaysWhatIsMissingUntilAllIsThere) {
    auto user = AsUser(L"" QP715_PUK_TITLE, [](HWND dialog, Seen& seen) {
        seen.push_back(ControlText(dialog, IDC_CODE_ATTEMPTS));
        for (const int id : {IDC_PUK, IDC_NEW_PIN, IDC_REPEAT_PIN}) {
            seen.push_back(Masked(dialog, id) ? "masked" : "");
        }
        const struct {
            int id;
            const char* typed;
        } steps[] = {{IDC_PUK, "1234567"}, {IDC_PUK, "8"},           {IDC_NEW_PIN, "111"},
                     {IDC_NEW_PIN, "1"},   {IDC_REPEAT_PIN, "1112"}, {IDC_REPEAT_PIN, "\b1"}};
        for (const auto& step : steps) {
            Type(dialog, step.id, step.typed);
            seen.push_back(ControlText(dialog, IDC_PUK_PROBLEM));
            seen.push_back(Enabled(dialog, IDOK) ? "OK" : "");
        }
        ::SendMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    const std::optional<PukEntry> entry = RunPukDialog(::GetModuleHandleW(nullptr), nullptr, 1);
    EXPECT_EQ(user.get(),
              (Seen{"1 attempt left", "masked", "masked", "masked", "The PUK has 8 digits.", "",
                    "The new PIN has 4 to 8 digits.", "", "The new PIN has 4 to 8 digits.", "",
                    "The new PIN and its repetition differ.", "",
                    "The new PIN and its repetition differ.", "", "", "OK"}));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->puk, "12345678");
    EXPECT_EQ(entry->newPin, "1111");

    auto cancel = AsUser(L"" QP715_PUK_TITLE, [](HWND dialog, Seen&) {
        Type(dialog, IDC_PUK, "12345678");
        ::SendMessageW(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    });
    EXPECT_FALSE(RunPukDialog(::GetModuleHandleW(nullptr), nullptr, std::nullopt).has_value());
    cancel.get();
}

// The data allowance's dialog (160) shows the settings it is given and hands back what the user
// typed and chose on OK, unchecked (the window checks it); Cancel hands back nothing.
TEST(Win32CodeDialogs, TheAllowanceDialogHandsBackWhatWasTyped) {
    const AllowanceEntry shown{false, "10 GB", "15", true, "90", false};
    const auto click = [](HWND dialog, int id) {
        ::SendMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    };
    auto user = AsUser(L"" QP715_ALLOWANCE_TITLE, [&](HWND dialog, Seen& seen) {
        seen.push_back(ControlText(dialog, IDC_ALLOWANCE_VOLUME));
        seen.push_back(ControlText(dialog, IDC_ALLOWANCE_DAY));
        seen.push_back(::IsDlgButtonChecked(dialog, IDC_ALLOWANCE_RECEIVED) ? "received" : "");
        click(dialog, IDC_ALLOWANCE_ON);
        ::SetDlgItemTextW(dialog, IDC_ALLOWANCE_VOLUME, L"");
        Type(dialog, IDC_ALLOWANCE_VOLUME, "500 MB");
        ::SetDlgItemTextW(dialog, IDC_ALLOWANCE_DAY, L"");
        Type(dialog, IDC_ALLOWANCE_DAY, "32");
        click(dialog, IDC_ALLOWANCE_BOTH);
        click(dialog, IDC_ALLOWANCE_HANG_UP);
        click(dialog, IDOK);
    });
    const auto typed = RunAllowanceDialog(::GetModuleHandleW(nullptr), nullptr, shown);
    EXPECT_EQ(user.get(), (Seen{"10 GB", "15", "received"}));
    EXPECT_EQ(typed, (AllowanceEntry{true, "500 MB", "32", false, "90", true}));

    auto cancel =
        AsUser(L"" QP715_ALLOWANCE_TITLE, [&](HWND dialog, Seen&) { click(dialog, IDCANCEL); });
    EXPECT_EQ(RunAllowanceDialog(::GetModuleHandleW(nullptr), nullptr, shown), std::nullopt);
    cancel.get();
}
