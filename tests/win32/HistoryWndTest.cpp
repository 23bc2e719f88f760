// The History window of the Windows program (dialog 150) over a History file of the test's own.

#include <gtest/gtest.h>

#include <fstream>

#include "stores/win32/KnownFolders.h"
#include "tests/win32/DesktopProbe.h"
#include "tests/win32/RunningConnection.h"
#include "ui/win32/ResourceIds.h"
#include "ui/win32/Win32HistoryWnd.h"

#include <commctrl.h>

using namespace std::chrono_literals;

namespace {

// "start high;start low;end high;end low;received;sent": 3 December 2026, 10:00 to 12:00 and
// 5 December 2026, 08:00 to 09:00 (local times as the History counts them).
const char kHistory[] =
    "31294221;251203584;31294237;3531726848;1048576;524288\r\n"
    "31294606;2688794624;31294615;34088960;3145728;1048576\r\n";

std::wstring CellText(HWND list, int row, int column) {
    wchar_t text[64] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 64;
    ::SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

class Win32HistoryWndTest : public ::testing::Test {
  protected:
    Win32HistoryWndTest() {
        const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                            ICC_WIN95_CLASSES | ICC_DATE_CLASSES};
        ::InitCommonControlsEx(&controls);
        CWin32HistoryWnd::Register(::GetModuleHandleW(nullptr));
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << kHistory;
        ForgetTrafficHistory();
    }
    ~Win32HistoryWndTest() override {
        ForgetTrafficHistory();
        std::filesystem::remove(file);
    }

    // The window shown with every record, once the file is read.
    bool Open(CWin32HistoryWnd& window) {
        window.ShowAll();
        window.BringToFront();
        return WaitUntil(
            [&] {
                Pump(window);
                return !window.Behaviour().Loading();
            },
            30s);
    }
    // The thread's messages, as the program's loop hands them out: the dialog's keys first.
    static void Pump(CWin32HistoryWnd& window) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!window.IsDialogKey(message)) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
        }
    }

    std::filesystem::path file = LocalAppDataFolder() / "qp715-manager" / "History";
};

}  // namespace

TEST_F(Win32HistoryWndTest, ListsTotalsAndChartsTheRecordsOfTheRange) {
    CWin32HistoryWnd window(::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window.Window(), nullptr);
    ASSERT_TRUE(Open(window));
    EXPECT_TRUE(::IsWindowVisible(window.Window()));
    const HWND list = ::GetDlgItem(window.Window(), IDC_HISTORY_LIST);
    EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(CellText(list, 0, 0), L"2026-12-03 10:00:00");
    EXPECT_EQ(CellText(list, 1, 3), L"3.00 MB");
    EXPECT_EQ(ControlText(window.Window(), IDC_HISTORY_DOWNLOADED), "Total Downloaded : 4.00 MB");
    EXPECT_EQ(ControlText(window.Window(), IDC_HISTORY_UPLOADED), "Total Uploaded : 1.50 MB");
}

// The connection that is up: the last row, marked, counted in the totals (in GB from 1024 MB).
TEST_F(Win32HistoryWndTest, TheRunningConnectionIsTheLastRowAndCountsInTheTotals) {
    CWin32HistoryWnd window(::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(Open(window));
    const HWND list = ::GetDlgItem(window.Window(), IDC_HISTORY_LIST);
    // 6 December 2026, 10:00 to 11:30, as the window's clock gave them; 1952 MB received.
    SetRunningConnection((std::uint64_t{31294824} << 32) + 2385924096,
                         (std::uint64_t{31294837} << 32) + 551349248, 2046820352, 0);
    Pump(window);
    ASSERT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(CellText(list, 2, 0), L"2026-12-06 10:00:00");
    EXPECT_EQ(CellText(list, 2, 1), L"(running)");
    EXPECT_EQ(CellText(list, 2, 2), L"01:30:00");
    EXPECT_EQ(CellText(list, 2, 3), L"1952.00 MB");
    EXPECT_EQ(ControlText(window.Window(), IDC_HISTORY_DOWNLOADED), "Total Downloaded : 1.91 GB");
    EndRunningConnection();
    Pump(window);
    EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(ControlText(window.Window(), IDC_HISTORY_DOWNLOADED), "Total Downloaded : 4.00 MB");
}

// The list has the focus from the start, not a date picker, whose cursor would blink for as long
// as the window is open; Escape closes the window.
TEST_F(Win32HistoryWndTest, OpensWithTheFocusInTheListAndEscapeClosesIt) {
    CWin32HistoryWnd window(::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(Open(window));
    const HWND list = ::GetDlgItem(window.Window(), IDC_HISTORY_LIST);
    EXPECT_EQ(::GetFocus(), list);
    // The key as the system hands it to the control with the focus.
    ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    ::PostMessageW(::GetFocus(), WM_KEYUP, VK_ESCAPE, 0xC0010001);
    Pump(window);
    EXPECT_FALSE(window.IsOpen());
}
