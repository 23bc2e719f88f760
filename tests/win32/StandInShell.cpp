/*
 * Runs a hidden topmost "Shell_TrayWnd" window on its own thread in front of Wine's notification
 * area: it refuses the first NIM_ADD calls, hands every other call on to Wine's window, and
 * records each call with whether it was accepted.
 */
#include "tests/win32/StandInShell.h"

#include <shellapi.h>

CStandInShell::CStandInShell(HWND wineShell, int refusals)
    : m_wineShell(wineShell), m_refusals(refusals) {
    std::promise<HWND> made;
    auto window = made.get_future();
    m_thread = std::thread([this, &made] { Run(made); });
    // Blocks until the thread has made the window, or failed with null, so Made() and the
    // destructor see its handle; made lives on this stack until get() returns.
    m_window = window.get();
}

CStandInShell::~CStandInShell() {
    ::PostMessageW(m_window, WM_CLOSE, 0, 0);
    m_thread.join();
}

LRESULT CALLBACK CStandInShell::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer is stored only after CreateWindowExW returns, so messages during creation find
    // null and go to DefWindowProcW.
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

LRESULT CStandInShell::OnCall(WPARAM wParam, LPARAM lParam) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    bool accepted = false;
    // A refused add is not passed on and answers 0; with refusals 2, the first two NIM_ADD calls
    // fail and the third reaches Wine.
    if (data->dwData == NIM_ADD && m_refusals > 0) {
        --m_refusals;
    } else {
        accepted = ::SendMessageW(m_wineShell, WM_COPYDATA, wParam, lParam) != 0;
    }
    const std::lock_guard lock(m_mutex);
    m_calls.push_back({data->dwData, accepted});
    return accepted;
}

void CStandInShell::Run(std::promise<HWND>& made) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"Shell_TrayWnd";
    ::RegisterClassW(&windowClass);
    const HWND window =
        ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"Shell_TrayWnd", nullptr, WS_POPUP, 0,
                          0, 1, 1, nullptr, nullptr, instance, nullptr);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    made.set_value(window);
    MSG message;
    // Ends when WM_CLOSE from the destructor posts WM_QUIT, or at once if the window was not made.
    while (window && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::DispatchMessageW(&message);
    }
    ::UnregisterClassW(L"Shell_TrayWnd", instance);
}
