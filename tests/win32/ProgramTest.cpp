// qp715-manager.exe on its simulator as a user meets it: on a desktop with a taskbar and a
// notification area (Wine's virtual desktop on a virtual X display, scripts/test-windows), with
// the pointer and the keys; its notification icon behind a shell that is not ready at first, and
// from the keyboard; its window on a screen of high resolution. QP715_MANAGER names the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/win32/WideText.h"
#include "dialup/ras/RasCalls.h"
#include "stores/win32/KnownFolders.h"
#include "tests/win32/DesktopProbe.h"
#include "tests/win32/StandInShell.h"
#include "tests/win32/TestDevices.h"
#include "ui/ControlIds.h"
#include "ui/win32/ResourceIds.h"
#include "ui/win32/Win32TrayArea.h"

#include <commctrl.h>
#include <ras.h>

using namespace std::chrono_literals;

namespace {

const wchar_t kCaption[] = L"" QP715_MAIN_DIALOG_CAPTION;
// The outline of every tray picture: where it is, the icon is.
constexpr COLORREF kIconOutline = RGB(9, 49, 65);

std::wstring Manager() {
    const wchar_t* program = _wgetenv(L"QP715_MANAGER");
    return program ? program : L"";
}

std::filesystem::path HistoryPath() {
    return LocalAppDataFolder() / "qp715-manager" / "History";
}

// The History file's records, each its six numbers.
std::vector<std::vector<unsigned long long>> HistoryRecords() {
    std::ifstream file(HistoryPath(), std::ios::binary);
    std::vector<std::vector<unsigned long long>> records;
    std::string line;
    while (std::getline(file, line)) {
        std::vector<unsigned long long> numbers;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ';')) {
            numbers.push_back(std::strtoull(field.c_str(), nullptr, 10));
        }
        records.push_back(numbers);
    }
    return records;
}

// A History total below 1000 GiB, as the window shows it: in MB below 1000 MiB, in GB from
// 1 GiB on (between the two it would be "1.00 GB" or "1023.99 MB": not asked for).
std::string TotalText(unsigned long long bytes) {
    const double megabytes = static_cast<double>(bytes) / 1048576.0;
    char text[48];
    if (megabytes < 1000) {
        std::snprintf(text, sizeof text, "%.2f MB", megabytes);
    } else {
        std::snprintf(text, sizeof text, "%.2f GB", megabytes / 1024);
    }
    return text;
}

// The status text once it reads so; else what the window says instead, with the text of an
// error box that stands in the way.
::testing::AssertionResult StatusBecomes(HWND window, const std::string& status,
                                         std::chrono::milliseconds limit) {
    if (WaitUntil([&] { return ControlText(window, IDC_STATUS) == status; }, limit)) {
        return ::testing::AssertionSuccess();
    }
    const HWND box = FindVisibleWindow(L"#32770", "Error");
    return ::testing::AssertionFailure()
           << "the status reads " << ControlText(window, IDC_STATUS)
           << (::IsWindowVisible(window) ? "" : " in a hidden window")
           << (box ? ", the error box says " + ControlText(box, 0xFFFF) : std::string());
}

// The desktop's taskbar, there before a program starts (Wine's desktop makes it while the test
// program starts).
bool WaitForTaskbar() {
    return WaitUntil(
        [] {
            const RECT taskbar = TaskbarRect();
            return taskbar.bottom > taskbar.top;
        },
        30s);
}

// The lowest line the window may reach: the work area's bottom, or the taskbar's top above it.
LONG FreeBottom() {
    const RECT work = WorkArea();
    const RECT taskbar = TaskbarRect();
    return std::min(work.bottom, taskbar.bottom > taskbar.top ? taskbar.top : work.bottom);
}

// The program's main window once it shows; null if it does not.
HWND WaitForWindow(const CStartedProgram& program) {
    HWND window = nullptr;
    WaitUntil([&] { return (window = program.VisibleWindow(kCaption)) != nullptr; }, 60s);
    return window;
}

// The shell's notice to the icon's owner as version 4 of the notification area sends it: the
// event and the icon's id in lParam, the place the event refers to in wParam.
void NotifyAsVersion4(HWND owner, UINT event, POINT at) {
    ::PostMessageW(owner, WM_TRAY_NOTIFY, MAKEWPARAM(at.x, at.y),
                   MAKELPARAM(event, CWin32TrayArea::kIconId));
}

// The window in front, with a double click on its icon if it hid itself.
bool BringBack(HWND window, POINT icon) {
    if (!::IsWindowVisible(window)) {
        DoubleClick(icon);
    }
    return WaitUntil([&] { return ::IsWindowVisible(window) && ::GetForegroundWindow() == window; },
                     20s);
}

// The tray icon's menu, opened with the right button while the window is in front, and one of
// its items chosen with the keys (downs from the top; 0: the last item, from the bottom). Wine
// gives the keys to a menu only when its owner is in front (Windows' own shell lets a hidden
// owner come to the front for its menu): the icon's double click shows the window first.
void ChooseFromTrayMenu(CStartedProgram& program, HWND window, POINT icon, int downs) {
    ASSERT_TRUE(BringBack(window, icon));
    Click(icon, true);
    ASSERT_TRUE(WaitUntil([&] { return program.WindowOfClass(L"#32768") != nullptr; }, 10s));
    if (downs == 0) {
        PressKey(VK_UP);
    }
    for (int i = 0; i < downs; ++i) {
        PressKey(VK_DOWN);
    }
    PressKey(VK_RETURN);
}

}  // namespace

// The program opens at the lower right with the modem's fields filled and its icon in the
// notification area; Connect and Disconnect leave one History record, which the History window
// shows; a second start brings the first copy's window to the front and ends; "Exit" ends the
// program and takes its icon away.
TEST(Program, RunsFromStartToExitAsTheUserMeetsIt) {
    ASSERT_FALSE(Manager().empty()) << "QP715_MANAGER names the program";
    std::filesystem::remove(HistoryPath());
    ASSERT_TRUE(WaitForTaskbar());
    CStartedProgram first(Manager(), L"--simulate --profile program-test");
    ASSERT_TRUE(first.Started());
    const HWND window = WaitForWindow(first);
    ASSERT_NE(window, nullptr);
    // The pointer rests on the window: it stays while the test works with it.
    MovePointer(Centre(WindowRectOf(::GetDlgItem(window, IDC_OPERATOR))));

    // Above the taskbar, 5 pixels inside the work area's lower right corner in its full form,
    // then in its short form from the same top left corner.
    const double scale = ::GetDpiForWindow(window) / 96.0;
    const RECT placed = WindowRectOf(window);
    const RECT work = WorkArea();
    const RECT taskbar = TaskbarRect();
    const LONG bottom = FreeBottom();
    EXPECT_EQ(placed.right, work.right - 5);
    EXPECT_EQ(placed.top, bottom - 5 - static_cast<int>(475 * scale));
    EXPECT_EQ(placed.right - placed.left, static_cast<int>(335 * scale));
    EXPECT_EQ(placed.bottom - placed.top, static_cast<int>(245 * scale));
    RECT overlap{};
    EXPECT_FALSE(::IntersectRect(&overlap, &placed, &taskbar));

    // The simulator's modem, network and the APN it found.
    EXPECT_TRUE(WaitUntil(
        [&] {
            return ControlText(window, IDC_OPERATOR) == "Telekom.de" &&
                   ControlText(window, IDC_NETWORK_TYPE) == "LTE" &&
                   ControlText(window, IDC_MANUFACTURER) == "Tolvane" &&
                   ControlText(window, IDC_MODEL) == "QP-715" &&
                   !ControlText(window, IDC_APN).empty();
        },
        90s))
        << ControlText(window, IDC_OPERATOR) << " / " << ControlText(window, IDC_APN);
    EXPECT_EQ(ControlText(window, IDC_STATUS), "Disconnected");
    const auto found = [&] { return FindColour(TaskbarRect(), kIconOutline); };
    ASSERT_TRUE(WaitUntil([&] { return found().has_value(); }, 20s)) << "the tray icon";
    const POINT icon = *found();
    // The pointer on the icon: its tip names the program, the network and the signal.
    MovePointer(icon);
    EXPECT_TRUE(WaitUntil(
        [] {
            return FindVisibleWindow(L"tooltips_class32", "QP-715\nTelekom.de\nLTE\nGood (80%)");
        },
        20s));
    ASSERT_TRUE(BringBack(window, icon));
    MovePointer(Centre(WindowRectOf(::GetDlgItem(window, IDC_OPERATOR))));

    // Connect, a few seconds of traffic, Disconnect.
    const HWND connect = ::GetDlgItem(window, IDC_CONNECT);
    Click(Centre(WindowRectOf(connect)));
    ASSERT_TRUE(StatusBecomes(window, "Connected", 60s));
    EXPECT_EQ(TextOf(connect), "Disconnect");
    // The desktop's notification: the icon's balloon.
    EXPECT_TRUE(WaitUntil(
        [] { return FindVisibleWindow(L"tooltips_class32", "Connected to Telekom.de"); }, 20s));
    EXPECT_TRUE(WaitUntil([&] { return ControlText(window, IDC_DURATION) >= "00:00:02"; }, 30s));
    // The speeds in kilobytes (1024 bytes) per second.
    const std::string speed = ControlText(window, IDC_RECV_SPEED);
    EXPECT_EQ(speed.substr(speed.find(' ') + 1), "KB/s") << speed;
    EXPECT_EQ(ControlText(window, IDC_RECV_UNIT), "KB/s");
    EXPECT_EQ(ControlText(window, IDC_SEND_UNIT), "KB/s");
    Click(Centre(WindowRectOf(connect)));
    ASSERT_TRUE(StatusBecomes(window, "Disconnected", 30s));
    EXPECT_EQ(TextOf(connect), "Connect");
    std::vector<std::vector<unsigned long long>> records;
    ASSERT_TRUE(WaitUntil([&] { return !(records = HistoryRecords()).empty(); }, 10s));
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].size(), 6u);
    const unsigned long long start = records[0][0] << 32 | records[0][1];
    const unsigned long long end = records[0][2] << 32 | records[0][3];
    EXPECT_GE(end - start, 20'000'000ull) << "at least two seconds up";
    EXPECT_GT(records[0][4], 0ull) << "bytes received";

    // The History window shows it (the tray menu's second item): the stand-in's counters start
    // near their 4 GiB wrap, so a total may be in GB.
    for (const unsigned long long bytes : {records[0][4], records[0][5]}) {
        ASSERT_TRUE(bytes < 1000ull << 20 || (bytes >= 1ull << 30 && bytes < 1000ull << 30))
            << bytes;
    }
    ChooseFromTrayMenu(first, window, icon, 2);
    HWND history = nullptr;
    ASSERT_TRUE(
        WaitUntil([&] { return (history = first.VisibleWindow(L"History")) != nullptr; }, 20s));
    EXPECT_TRUE(WaitUntil(
        [&] {
            return ::SendDlgItemMessageW(history, IDC_HISTORY_LIST, LVM_GETITEMCOUNT, 0, 0) == 1 &&
                   ControlText(history, IDC_HISTORY_DOWNLOADED) ==
                       "Total Downloaded : " + TotalText(records[0][4]);
        },
        20s))
        << ControlText(history, IDC_HISTORY_DOWNLOADED);
    EXPECT_EQ(ControlText(history, IDC_HISTORY_UPLOADED),
              "Total Uploaded : " + TotalText(records[0][5]));
    ::PostMessageW(history, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(history); }, 10s));

    // A second start while the window is hidden (as the auto-hide leaves it).
    ::ShowWindow(window, SW_HIDE);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(window); }, 10s));
    CStartedProgram second(Manager(), L"--simulate --profile program-test");
    EXPECT_EQ(second.WaitForEnd(30s), std::optional<DWORD>(0));
    EXPECT_TRUE(WaitUntil(
        [&] { return ::IsWindowVisible(window) && ::GetForegroundWindow() == window; }, 20s));

    // "Exit" (the menu's last item) ends the program and takes its icon away.
    ChooseFromTrayMenu(first, window, icon, 0);
    EXPECT_EQ(first.WaitForEnd(30s), std::optional<DWORD>(0));
    EXPECT_TRUE(WaitUntil([&] { return !found().has_value(); }, 10s)) << "the tray icon is gone";
    EXPECT_EQ(HistoryRecords().size(), 1u);  // the ended connection's record only
}

namespace {

// RAS's connection of the program's entry, as any process sees it: 0 when there is none.
std::uintptr_t EntryConnection() {
    return rascalls::FindConnection("QP-715");
}

// Hangs up, at the end of a test however it ends, what it left up: RAS would keep it, and the
// stand-in's service with it, past the test.
struct HangUpWhatIsLeft {
    ~HangUpWhatIsLeft() {
        if (const std::uintptr_t left = EntryConnection()) {
            rascalls::HangUp(left);
        }
    }
};

bool ConnectionUp(std::uintptr_t connection) {
    unsigned state = 0;
    return connection != 0 && rascalls::GetConnectStatus(connection, &state) == 0 &&
           state == RASCS_Connected;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The running connection's journal is on the disk, beside the History.
bool JournalWritten() {
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(HistoryPath().parent_path(), error)) {
        if (entry.path().extension() == ".journal") {
            return true;
        }
    }
    return false;
}

// The started program's window once it shows, with the pointer resting on it so that it stays.
HWND WindowOf(const CStartedProgram& program) {
    const HWND window = WaitForWindow(program);
    if (window != nullptr) {
        MovePointer(Centre(WindowRectOf(::GetDlgItem(window, IDC_OPERATOR))));
    }
    return window;
}

}  // namespace

// The program without --simulate, on its Windows adapters together: SetupAPI finds the modem's
// ports among the devices of the prefix, the COM port talks to els62-sim, and RAS (the stand-in
// rasapi32.dll beside the program, scripts/test-windows) dials the modem device over the
// simulator's data port. "Disconnected" comes once RAS has released the port, so Connect right
// after it connects again; a connection the killed program left up is found again at the next
// start and Disconnect ends it; the end of the session returns only once the port is released.
TEST(Program, DialsThroughItsWindowsAdaptersAndFindsItsConnectionAgainAfterAKill) {
    const std::wstring manager = Wide(Environment("QP715_MANAGER_ON_RAS"));
    const std::string atPort = Environment("QP715_TEST_COM_PROGRAM");
    const std::string dataPort = Environment("QP715_TEST_COM_PROGRAM_DATA");
    ASSERT_FALSE(manager.empty() || atPort.empty() || dataPort.empty())
        << "scripts/test-windows names the program beside the stand-in RAS and its ports";
    std::filesystem::remove(HistoryPath());
    CTestDevices devices;
    const HangUpWhatIsLeft hangUp;
    devices.Add({"USB\\VID_1E2D&PID_00D0&MI_00\\9&1&0&0000", kModemClass,
                 "Cinterion ELS62 USB Modem", "Cinterion ELS62 USB Modem #2", dataPort, true});
    devices.Add({"USB\\VID_1E2D&PID_00D0&MI_02\\9&1&0&0002", kPortsClass,
                 "Cinterion ELS62 USB Com Port1", "Cinterion ELS62 USB Com Port1 (" + atPort + ")",
                 atPort, false});
    const std::wstring arguments = L"--profile adapters-test";

    CStartedProgram first(manager, arguments);
    HWND window = WindowOf(first);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return ControlText(window, IDC_PORT) == atPort &&
                   ControlText(window, IDC_OPERATOR) == "Telekom.de" &&
                   !ControlText(window, IDC_APN).empty();
        },
        90s))
        << ControlText(window, IDC_PORT) << " / " << ControlText(window, IDC_APN);
    const auto clickConnect = [&] {
        Click(Centre(WindowRectOf(::GetDlgItem(window, IDC_CONNECT))));
    };
    clickConnect();
    ASSERT_TRUE(StatusBecomes(window, "Connected", 60s));
    EXPECT_TRUE(ConnectionUp(EntryConnection()));
    // Disconnect, and Connect as soon as the window says the connection is gone.
    clickConnect();
    ASSERT_TRUE(StatusBecomes(window, "Disconnected", 30s));
    EXPECT_EQ(EntryConnection(), 0u) << "the port is released before the window says so";
    clickConnect();
    ASSERT_TRUE(StatusBecomes(window, "Connected", 60s));
    EXPECT_EQ(FindVisibleWindow(L"#32770", "Error"), nullptr);

    // Killed while connected: RAS keeps the connection, and the next start takes it over.
    const std::uintptr_t left = EntryConnection();
    ASSERT_TRUE(WaitUntil([] { return JournalWritten(); }, 10s));
    ASSERT_TRUE(first.Kill());
    EXPECT_TRUE(ConnectionUp(left));
    CStartedProgram second(manager, arguments);
    window = WindowOf(second);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(StatusBecomes(window, "Connected", 60s));
    EXPECT_EQ(ControlText(window, IDC_CONNECT), "Disconnect");
    EXPECT_TRUE(WaitUntil([&] { return ControlText(window, IDC_DURATION) >= "00:00:02"; }, 30s));
    clickConnect();
    ASSERT_TRUE(StatusBecomes(window, "Disconnected", 30s));
    EXPECT_EQ(EntryConnection(), 0u);
    // Three records: the first connection, the killed run's (from its journal) and the part of
    // the same connection this run had, counted from when it took it over (the stand-in's
    // counters were near 4 GiB by then; a few seconds add kilobytes).
    std::vector<std::vector<unsigned long long>> records;
    ASSERT_TRUE(WaitUntil([&] { return (records = HistoryRecords()).size() == 3; }, 10s))
        << records.size();
    ASSERT_EQ(records[2].size(), 6u);
    EXPECT_LT(records[2][4], 100ull << 20) << "bytes received since the takeover";
    EXPECT_GT(records[2][4], 0ull);

    // The end of the session while connected: the process may end as soon as the window has
    // answered, so the port is released by then.
    clickConnect();
    ASSERT_TRUE(StatusBecomes(window, "Connected", 60s));
    ASSERT_NE(EntryConnection(), 0u);
    ::SendMessageW(window, WM_QUERYENDSESSION, 0, 0);
    ::SendMessageW(window, WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(EntryConnection(), 0u) << "the port is released when the window has answered";
    EXPECT_EQ(second.WaitForEnd(30s), std::optional<DWORD>(0));
    EXPECT_EQ(HistoryRecords().size(), 4u);
}

// Refused at first, the icon is added a little later without the taskbar's start notice, and in
// version 4: Enter on the icon shows the window, the menu key opens the menu at the icon.
TEST(TrayIcon, ComesWhenTheShellIsReadyAndAnswersTheKeyboard) {
    ASSERT_FALSE(Manager().empty()) << "QP715_MANAGER names the program";
    ASSERT_TRUE(WaitForTaskbar());
    const RECT taskbar = TaskbarRect();
    CStandInShell shell(::FindWindowW(L"Shell_TrayWnd", nullptr), 2);
    ASSERT_TRUE(shell.Made());

    CStartedProgram program(Manager(), L"--simulate --profile tray-test");
    ASSERT_TRUE(program.Started());
    const HWND window = WaitForWindow(program);
    ASSERT_NE(window, nullptr);
    std::optional<POINT> icon;
    ASSERT_TRUE(
        WaitUntil([&] { return (icon = FindColour(taskbar, kIconOutline)).has_value(); }, 60s))
        << "the tray icon";
    // Two refused adds, each also tried as a change of an icon the shell might have taken all
    // the same, the third add taken, and at once the shell's version 4. (The icon shows while
    // the add is still on its way back through the stand-in.)
    const std::string expected = "add- modify- add- modify- add+ version+ ";
    std::string told;
    EXPECT_TRUE(WaitUntil(
        [&] {
            told.clear();
            for (const CStandInShell::Call& call : shell.Calls()) {
                const char* const names[] = {"add", "modify", "delete", "focus", "version"};
                told += std::string(call.message < 5 ? names[call.message] : "?") +
                        (call.accepted ? "+ " : "- ");
            }
            return told.size() >= expected.size();
        },
        20s));
    EXPECT_EQ(told.substr(0, expected.size()), expected);

    // The keyboard while the pointer is far from the icon: Enter on the icon brings the hidden
    // window back, in front.
    MovePointer({5, 5});
    ::ShowWindow(window, SW_HIDE);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(window); }, 10s));
    NotifyAsVersion4(window, NIN_KEYSELECT, *icon);
    EXPECT_TRUE(WaitUntil(
        [&] { return ::IsWindowVisible(window) && ::GetForegroundWindow() == window; }, 20s));
    // The menu key: the menu opens with its lower edge at the icon, not where the pointer is.
    NotifyAsVersion4(window, WM_CONTEXTMENU, *icon);
    HWND menu = nullptr;
    ASSERT_TRUE(
        WaitUntil([&] { return (menu = program.WindowOfClass(L"#32768")) != nullptr; }, 20s));
    const RECT placed = WindowRectOf(menu);
    EXPECT_NEAR(placed.bottom, icon->y, 2);
    EXPECT_LE(placed.left, icon->x);
    EXPECT_GE(placed.right, icon->x);
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return program.WindowOfClass(L"#32768") == nullptr; }, 10s));

    // "Exit" ends the program and takes the icon away.
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(ID_TRAY_EXIT, 0), 0);
    EXPECT_EQ(program.WaitForEnd(30s), std::optional<DWORD>(0));
    EXPECT_TRUE(WaitUntil([&] { return !FindColour(taskbar, kIconOutline).has_value(); }, 10s));
}

// On a screen of high resolution and few pixels (192 dots per inch on 1024 x 768: scripts/
// test-windows gives its last desktop that resolution and QP715_TEST_DPI says so), the window
// opens on the screen: the short form whole, in the corner above the taskbar; the full form,
// taller than the screen, from the top of the work area, its title bar in reach.
TEST(HighDpi, TheWindowStaysOnTheScreen) {
    ASSERT_FALSE(Manager().empty()) << "QP715_MANAGER names the program";
    ASSERT_TRUE(WaitForTaskbar());
    CStartedProgram program(Manager(), L"--simulate --profile dpi-test");
    ASSERT_TRUE(program.Started());
    const HWND window = WaitForWindow(program);
    ASSERT_NE(window, nullptr);
    const UINT dpi = ::GetDpiForWindow(window);
    if (const wchar_t* expected = _wgetenv(L"QP715_TEST_DPI")) {
        ASSERT_EQ(dpi, static_cast<UINT>(_wtoi(expected)));
    }
    const double scale = dpi / 96.0;
    const RECT work = WorkArea();
    const LONG bottom = FreeBottom();
    const int width = static_cast<int>(335 * scale);
    const int fullHeight = static_cast<int>(475 * scale);

    const RECT placed = WindowRectOf(window);
    EXPECT_EQ(placed.right - placed.left, width);
    EXPECT_EQ(placed.bottom - placed.top, static_cast<int>(245 * scale));
    EXPECT_EQ(placed.right, std::max(work.left + width, work.right - 5));
    EXPECT_EQ(placed.top, std::max(work.top, bottom - 5 - fullHeight));
    EXPECT_LE(placed.bottom, bottom);

    const HWND detail = ::GetDlgItem(window, IDC_ADVANCE);
    Click(Centre(WindowRectOf(detail)));
    ASSERT_TRUE(WaitUntil([&] { return TextOf(detail) == "Hide Detail"; }, 20s));
    const RECT full = WindowRectOf(window);
    EXPECT_EQ(full.top, placed.top);
    EXPECT_EQ(full.bottom - full.top, fullHeight);
    EXPECT_GE(full.left, work.left);
    EXPECT_GE(full.top, work.top);

    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(ID_TRAY_EXIT, 0), 0);
    EXPECT_EQ(program.WaitForEnd(30s), std::optional<DWORD>(0));
}
