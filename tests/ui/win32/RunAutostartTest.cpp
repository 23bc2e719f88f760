// Starting with the desktop on Windows: the Run value that the window's check box writes and
// removes, as Windows reads it at logon, and Task Manager's switch beside it.

#include <gtest/gtest.h>

#include "tests/support/WindowFixture.h"
#include "tests/ui/win32/RunValue.h"
#include "ui/platform/win32/RunAutostart.h"

// The box through the window: the value holds the program's path in quotes (it has spaces) and
// the options of a start in the background; Task Manager's "Disabled" reads as off and the box's
// "on" clears it; off removes the value.
TEST_F(WindowFixture, TheBoxWritesAndRemovesTheRunValue) {
    CRunAutostart start("C:\\Program Files\\QP-715 Manager\\qp715-manager.exe",
                        {"--background", "--profile", "work"});
    CMyUmbrixDlg window(view, view, loop, devices, view, start);
    start.Set(false);
    EXPECT_FALSE(window.IsCommandChecked(ID_START_WITH_DESKTOP));

    window.OnCommand(ID_START_WITH_DESKTOP);
    EXPECT_EQ(
        RunValue(),
        "\"C:\\Program Files\\QP-715 Manager\\qp715-manager.exe\" --background --profile work");
    EXPECT_TRUE(window.IsCommandChecked(ID_START_WITH_DESKTOP));

    SetStartupApproval(0x03);  // switched off in Task Manager's Startup tab
    EXPECT_FALSE(window.IsCommandChecked(ID_START_WITH_DESKTOP));
    window.OnCommand(ID_START_WITH_DESKTOP);
    EXPECT_TRUE(window.IsCommandChecked(ID_START_WITH_DESKTOP));
    EXPECT_FALSE(HasStartupApproval());
    SetStartupApproval(0x02);  // switched on there
    EXPECT_TRUE(window.IsCommandChecked(ID_START_WITH_DESKTOP));

    window.OnCommand(ID_START_WITH_DESKTOP);
    EXPECT_EQ(RunValue(), std::nullopt);
    EXPECT_FALSE(window.IsCommandChecked(ID_START_WITH_DESKTOP));
    EXPECT_FALSE(HasStartupApproval());
    EXPECT_TRUE(view.boxes.empty());
}
