// The History window of the Windows program (dialog 150) over a History file of the test's own.

#include <gtest/gtest.h>

#include <fstream>

#include "stores/win32/KnownFolders.h"
#include "tests/win32/DesktopProbe.h"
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

void Pump() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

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
    }
    ~Win32HistoryWndTest() override { std::filesystem::remove(file); }

    std::filesystem::path file = LocalAppDataFolder() / "qp715-manager" / "History";
};

}  // namespace

TEST_F(Win32HistoryWndTest, ListsTotalsAndChartsTheRecordsOfTheRange) {
    CWin32HistoryWnd window(::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window.Window(), nullptr);
    window.ShowAll();
    window.BringToFront();
    EXPECT_TRUE(::IsWindowVisible(window.Window()));
    ASSERT_TRUE(WaitUntil(
        [&] {
            Pump();
            return !window.Behaviour().Loading();
        },
        30s));
    const HWND list = ::GetDlgItem(window.Window(), IDC_HISTORY_LIST);
    EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(CellText(list, 0, 0), L"2026-12-03 10:00:00");
    EXPECT_EQ(CellText(list, 1, 3), L"3.00 MB");
    EXPECT_EQ(ControlText(window.Window(), IDC_HISTORY_DOWNLOADED), "Total Downloaded : 4.00 MB");
    EXPECT_EQ(ControlText(window.Window(), IDC_HISTORY_UPLOADED), "Total Uploaded : 1.50 MB");
}
