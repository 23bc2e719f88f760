// qp715-manager.exe's notification icon against a shell that is not ready at first, and from the
// keyboard: on Wine's desktop with its taskbar (scripts/test-windows). QP715_MANAGER names the
// program.

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/win32/DesktopProbe.h"
#include "ui/ControlIds.h"

#include <shellapi.h>

using namespace std::chrono_literals;

namespace {

const wchar_t kCaption[] = L"" QP715_MAIN_DIALOG_CAPTION;
constexpr COLORREF kIconOutline = RGB(9, 49, 65);
constexpr UINT kTrayNotify = WM_USER + 9002;
constexpr UINT kIconId = 100;

// Explorer's notification area as Wine's Shell_NotifyIconW reaches it: the first window of class
// "Shell_TrayWnd", which takes each call as WM_COPYDATA with the NIM_ message in dwData. This one
// stands in front of Wine's own (topmost, hidden): it refuses the first adds, as Explorer does
// while it is still starting at logon, and hands everything else on to Wine's notification area,
// which then shows the icon.
class CStandInShell {
  public:
    struct Call {
        ULONG_PTR message;  // NIM_ADD, NIM_MODIFY, NIM_DELETE, NIM_SETVERSION
        bool accepted;
    };

    CStandInShell(HWND wineShell, int refusals) : m_wineShell(wineShell), m_refusals(refusals) {
        std::promise<HWND> made;
        auto window = made.get_future();
        m_thread = std::thread([this, &made] { Run(made); });
        m_window = window.get();
    }
    ~CStandInShell() {
        ::PostMessageW(m_window, WM_CLOSE, 0, 0);
        m_thread.join();
    }
    CStandInShell(const CStandInShell&) = delete;
    CStandInShell& operator=(const CStandInShell&) = delete;

    bool Made() const { return m_window != nullptr; }
    std::vector<Call> Calls() {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<CStandInShell*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_COPYDATA && self) {
            return self->OnCall(wParam, lParam);
        }
        if (message == WM_CLOSE) {
            ::DestroyWindow(window);
            ::PostQuitMessage(0);
            return 0;
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

    LRESULT OnCall(WPARAM wParam, LPARAM lParam) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        bool accepted = false;
        if (data->dwData == NIM_ADD && m_refusals > 0) {
            --m_refusals;
        } else {
            accepted = ::SendMessageW(m_wineShell, WM_COPYDATA, wParam, lParam) != 0;
        }
        const std::lock_guard lock(m_mutex);
        m_calls.push_back({data->dwData, accepted});
        return accepted;
    }

    void Run(std::promise<HWND>& made) {
        const HINSTANCE instance = ::GetModuleHandleW(nullptr);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = L"Shell_TrayWnd";
        ::RegisterClassW(&windowClass);
        const HWND window =
            ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"Shell_TrayWnd", nullptr, WS_POPUP,
                              0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        made.set_value(window);
        MSG message;
        while (window && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
            ::DispatchMessageW(&message);
        }
        ::UnregisterClassW(L"Shell_TrayWnd", instance);
    }

    HWND m_wineShell;
    int m_refusals;  // only the stand-in's thread
    std::thread m_thread;
    HWND m_window = nullptr;
    std::mutex m_mutex;
    std::vector<Call> m_calls;
};

// The shell's notice to the icon's owner as version 4 of the notification area sends it: the event
// and the icon's id in lParam, the place the event refers to in wParam.
void NotifyAsVersion4(HWND owner, UINT event, POINT at) {
    ::PostMessageW(owner, kTrayNotify, MAKEWPARAM(at.x, at.y), MAKELPARAM(event, kIconId));
}

}  // namespace

// Refused at first, the icon is added a little later without the taskbar's start notice, and in
// version 4: Enter on the icon shows the window, the menu key opens the menu at the icon.
TEST(TrayIcon, ComesWhenTheShellIsReadyAndAnswersTheKeyboard) {
    const wchar_t* manager = _wgetenv(L"QP715_MANAGER");
    ASSERT_NE(manager, nullptr) << "QP715_MANAGER names the program";
    ASSERT_TRUE(WaitUntil(
        [] {
            const RECT taskbar = TaskbarRect();
            return taskbar.bottom > taskbar.top;
        },
        30s));
    const RECT taskbar = TaskbarRect();
    CStandInShell shell(::FindWindowW(L"Shell_TrayWnd", nullptr), 2);
    ASSERT_TRUE(shell.Made());

    CStartedProgram program(manager, L"--simulate --profile tray-test");
    ASSERT_TRUE(program.Started());
    HWND window = nullptr;
    ASSERT_TRUE(
        WaitUntil([&] { return (window = program.VisibleWindow(kCaption)) != nullptr; }, 60s));
    std::optional<POINT> icon;
    ASSERT_TRUE(
        WaitUntil([&] { return (icon = FindColour(taskbar, kIconOutline)).has_value(); }, 60s))
        << "the tray icon";
    // Two refused adds (each also tried as a change of an icon the shell might have), the third
    // taken, and at once the shell's version 4.
    const std::vector<CStandInShell::Call> calls = shell.Calls();
    const auto taken = std::find_if(calls.begin(), calls.end(),
                                    [](const CStandInShell::Call& call) { return call.accepted; });
    ASSERT_TRUE(taken != calls.end() && taken + 1 != calls.end());
    std::vector<bool> adds;
    for (auto call = calls.begin(); call <= taken; ++call) {
        if (call->message == NIM_ADD) {
            adds.push_back(call->accepted);
        }
    }
    EXPECT_EQ(adds, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(taken[1].message, static_cast<ULONG_PTR>(NIM_SETVERSION));
    EXPECT_TRUE(taken[1].accepted);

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
