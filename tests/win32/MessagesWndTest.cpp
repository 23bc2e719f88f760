// The Messages window of the Windows program (dialog 160) on the window's behaviour, without a
// modem: the list, the chosen message's text (the new one read once chosen), and a code that is
// refused before anything is sent.

#include <gtest/gtest.h>

#include "tests/win32/DesktopProbe.h"
#include "ui/MessagesWindow.h"
#include "ui/win32/ResourceIds.h"
#include "ui/win32/Win32MessagesWnd.h"

#include <commctrl.h>

namespace {

InboxMessage Message(int index, const char* sender, int day, const char* text) {
    InboxMessage message;
    message.indexes = {index};
    message.sender = sender;
    message.time = {2026, 12, day, 9, 0, 0, 60};
    message.text = text;
    return message;
}

}  // namespace

TEST(Win32MessagesWnd, ListsShowsTheChosenTextAndRefusesABadCode) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    CMessagesWindow behaviour([] { return nullptr; }, [] {});
    const InboxMessage old = Message(1, "Telekom", 1, "Ihr Datenvolumen\nist verbraucht");
    behaviour.OnInbox({old});  // the SIM's first reading: no news
    behaviour.OnInbox({Message(2, "+4917099", 2, "Rechnung 5 \u20AC \U0001F600"), old});
    ASSERT_EQ(behaviour.UnreadCount(), 1u);

    CWin32MessagesWnd window(::GetModuleHandleW(nullptr), nullptr, behaviour);
    window.BringToFront();
    ASSERT_TRUE(window.IsOpen());
    const HWND dialog = window.Window();
    const HWND list = ::GetDlgItem(dialog, IDC_MESSAGES_LIST);
    ASSERT_EQ(ListView_GetItemCount(list), 2);
    EXPECT_EQ(ListCellText(list, 0, 0), L"+4917099");
    EXPECT_EQ(ListCellText(list, 0, 2), L"Rechnung 5 \u20AC \U0001F600");
    EXPECT_EQ(ListCellText(list, 1, 0), L"Telekom");
    EXPECT_EQ(ListCellText(list, 1, 2), L"Ihr Datenvolumen");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDC_MESSAGES_DELETE)));

    // The user's choice of a row, as the list reports it: its whole text below, in lines.
    ListView_SetItemState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(ControlText(dialog, IDC_MESSAGES_TEXT), "Ihr Datenvolumen\r\nist verbraucht");
    EXPECT_EQ(behaviour.UnreadCount(), 1u);
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(behaviour.UnreadCount(), 0u);
    EXPECT_EQ(ListView_GetItemCount(list), 2);

    // A code with more than digits, '*' and '#' is refused; without a modem a good one cannot go.
    ::SetDlgItemTextW(dialog, IDC_USSD_CODE, L"*100#\"\r\nAT+CFUN=4");
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_USSD_SEND, BN_CLICKED), 0);
    EXPECT_EQ(ControlText(dialog, IDC_USSD_ANSWER), "Only digits, * and # can be sent (as *100#).");
    ::SetDlgItemTextW(dialog, IDC_USSD_CODE, L"*100#");
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_USSD_SEND, BN_CLICKED), 0);
    EXPECT_EQ(ControlText(dialog, IDC_USSD_ANSWER), "No answer: there is no modem to send it.");
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, IDC_USSD_REPLY)));

    // Closed, it is hidden and shows nothing more.
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_FALSE(window.IsOpen());
    EXPECT_FALSE(behaviour.IsOpen());
}
