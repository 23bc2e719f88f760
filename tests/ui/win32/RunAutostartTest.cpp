// Starting with the desktop on Windows: the Run value that the window's check box writes and
// removes, as Windows reads it at logon, and Task Manager's switch beside it.

#include <gtest/gtest.h>

#include "base/win32/WideText.h"
#include "stores/win32/RegistryKey.h"
#include "tests/support/WindowFixture.h"
#include "ui/platform/win32/RunAutostart.h"

namespace {

// The Run value's text; nothing when it is missing or no text.
std::optional<std::wstring> RunValue() {
    const auto value = CRegistryKey(HKEY_CURRENT_USER, CRunAutostart::kRunKey, false)
                           .Read(CRunAutostart::kValueName);
    if (!value || value->type != REG_SZ || value->bytes.size() < sizeof(wchar_t)) {
        return std::nullopt;
    }
    return std::wstring(reinterpret_cast<const wchar_t*>(value->bytes.data()),
                        value->bytes.size() / sizeof(wchar_t) - 1);
}

void Approve(std::uint8_t first) {
    const std::uint8_t approval[12] = {first};
    CRegistryKey(HKEY_CURRENT_USER, CRunAutostart::kApprovedKey, true)
        .Write(CRunAutostart::kValueName, REG_BINARY, approval, sizeof approval);
}

}  // namespace

// The box through the window: the value holds the program's path in quotes (it has a space)
// and --background; Task Manager's "Disabled" reads as off and the box's "on" clears it; off
// removes the value.
TEST_F(WindowFixture, TheBoxWritesAndRemovesTheRunValue) {
    CRunAutostart start("C:\\Program Files\\QP-715 Manager\\qp715-manager.exe",
                        {"--background", "--profile", "work"});
    CMyUmbrixDlg window(view, view, loop, devices, view, start);
    start.Set(false);
    EXPECT_FALSE(window.IsCommandChecked(ID_START_WITH_DESKTOP));

    window.OnCommand(ID_START_WITH_DESKTOP);
    EXPECT_EQ(
        RunValue(),
        L"\"C:\\Program Files\\QP-715 Manager\\qp715-manager.exe\" --background --profile work");
    EXPECT_TRUE(window.IsCommandChecked(ID_START_WITH_DESKTOP));

    Approve(0x03);  // switched off in Task Manager's Startup tab
    EXPECT_FALSE(window.IsCommandChecked(ID_START_WITH_DESKTOP));
    window.OnCommand(ID_START_WITH_DESKTOP);
    EXPECT_TRUE(window.IsCommandChecked(ID_START_WITH_DESKTOP));
    Approve(0x02);  // switched on there
    EXPECT_TRUE(window.IsCommandChecked(ID_START_WITH_DESKTOP));

    window.OnCommand(ID_START_WITH_DESKTOP);
    EXPECT_EQ(RunValue(), std::nullopt);
    EXPECT_FALSE(window.IsCommandChecked(ID_START_WITH_DESKTOP));
    EXPECT_FALSE(CRegistryKey(HKEY_CURRENT_USER, CRunAutostart::kApprovedKey, false)
                     .Read(CRunAutostart::kValueName));
    EXPECT_TRUE(view.boxes.empty());
}
