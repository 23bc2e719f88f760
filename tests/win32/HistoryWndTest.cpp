// The History window of the Windows program (dialog 150) over a History file of the test's own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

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
    EXPECT_EQ(ListCellText(list, 0, 0), L"2026-12-03 10:00:00");
    EXPECT_EQ(ListCellText(list, 1, 3), L"3.00 MB");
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
    EXPECT_EQ(ListCellText(list, 2, 0), L"2026-12-06 10:00:00");
    EXPECT_EQ(ListCellText(list, 2, 1), L"(running)");
    EXPECT_EQ(ListCellText(list, 2, 2), L"01:30:00");
    EXPECT_EQ(ListCellText(list, 2, 3), L"1952.00 MB");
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

// The window has the program's icon, and a change of the screen's resolution (a move to a monitor
// of another one) scales it whole: the window to the rectangle the system suggests, its controls,
// their font and the list's columns in proportion; and back again. (Half the resolution: the
// virtual screen has no room for twice the window.)
TEST_F(Win32HistoryWndTest, HasTheProgramsIconAndFollowsAChangeOfResolution) {
    CWin32HistoryWnd window(::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(Open(window));
    const HWND dialog = window.Window();
    const HWND list = ::GetDlgItem(dialog, IDC_HISTORY_LIST);
    // What scales: the fixed controls' rectangles in the window, the button's size, the list's
    // font and its columns' widths; and the icons, of the resolution's sizes.
    struct Measures {
        std::vector<LONG> lengths;
        HICON bigIcon;
        HICON smallIcon;
    };
    const auto measure = [&] {
        Measures measures{};
        for (const int id :
             {IDC_HISTORY_FROM_LABEL, IDC_HISTORY_FROM, IDC_HISTORY_TO_LABEL, IDC_HISTORY_TO}) {
            RECT rect = WindowRectOf(::GetDlgItem(dialog, id));
            ::MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&rect), 2);
            measures.lengths.insert(measures.lengths.end(),
                                    {rect.left, rect.top, rect.right, rect.bottom});
        }
        const RECT button = WindowRectOf(::GetDlgItem(dialog, IDOK));
        measures.lengths.insert(measures.lengths.end(),
                                {button.right - button.left, button.bottom - button.top});
        LOGFONTW font{};
        ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(list, WM_GETFONT, 0, 0)), sizeof font,
                     &font);
        measures.lengths.push_back(std::abs(font.lfHeight));
        for (int column = 0; column < 5; ++column) {
            measures.lengths.push_back(
                static_cast<LONG>(::SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0)));
        }
        measures.bigIcon = reinterpret_cast<HICON>(::SendMessageW(dialog, WM_GETICON, ICON_BIG, 0));
        measures.smallIcon =
            reinterpret_cast<HICON>(::SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0));
        return measures;
    };
    const auto programIcon = [](int metric, UINT dpi) {
        const int size = ::GetSystemMetricsForDpi(metric, dpi);
        return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr),
                                               MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON, size,
                                               size, LR_SHARED));
    };

    const UINT dpi = ::GetDpiForWindow(dialog);
    const Measures before = measure();
    EXPECT_EQ(before.bigIcon, programIcon(SM_CXICON, dpi));
    EXPECT_EQ(before.smallIcon, programIcon(SM_CXSMICON, dpi));
    const RECT original = WindowRectOf(dialog);
    RECT client{};
    ::GetClientRect(dialog, &client);
    for (const UINT now : {dpi / 2, dpi}) {
        const auto scale = [&](LONG length) { return ::MulDiv(length, now, dpi); };
        // As the system suggests it: the client area scaled, in the frame of the resolution.
        RECT suggested{0, 0, scale(client.right), scale(client.bottom)};
        ::AdjustWindowRectExForDpi(
            &suggested, static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
            static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_EXSTYLE)), now);
        ::OffsetRect(&suggested, original.left - suggested.left, original.top - suggested.top);
        ::SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(now, now),
                       reinterpret_cast<LPARAM>(&suggested));
        Pump(window);
        const RECT placed = WindowRectOf(dialog);
        EXPECT_TRUE(::EqualRect(&placed, &suggested))
            << now << ": " << placed.left << "," << placed.top << "," << placed.right << ","
            << placed.bottom << " for " << suggested.left << "," << suggested.top << ","
            << suggested.right << "," << suggested.bottom;
        const Measures after = measure();
        ASSERT_EQ(after.lengths.size(), before.lengths.size());
        for (std::size_t i = 0; i < before.lengths.size(); ++i) {
            // Within a pixel or two of the rounding.
            EXPECT_LE(std::abs(after.lengths[i] - scale(before.lengths[i])), 2)
                << now << " dpi, length " << i << ": " << after.lengths[i] << " from "
                << before.lengths[i];
        }
        EXPECT_EQ(after.bigIcon, programIcon(SM_CXICON, now)) << now;
        EXPECT_EQ(after.smallIcon, programIcon(SM_CXSMICON, now)) << now;
    }
    // Still the same records.
    EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(ListCellText(list, 1, 3), L"3.00 MB");
}
