/*
 * Runs a hidden message-only window on a thread of its own and passes its WM_DEVICECHANGE messages
 * to the notice handler. Start stores the handlers, launches Run on the new thread, and blocks on
 * a promise until Run reports whether the window was created and the start handler accepted it.
 * Run stores the object's pointer in GWLP_USERDATA for NoticeProc and pumps messages until
 * WM_QUIT. The destructor posts WM_CLOSE, whose WM_DESTROY posts that quit; stop then runs and the
 * thread is joined.
 */
#include "modem/win32/NoticeWindow.h"

#include <windows.h>

namespace {

// Messages that arrive before Run stores the pointer find null and go to DefWindowProcW.
LRESULT CALLBACK NoticeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* notices = reinterpret_cast<CNoticeWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_DEVICECHANGE && notices != nullptr) {
        notices->OnNotice(static_cast<unsigned>(wParam), reinterpret_cast<const void*>(lParam));
        return TRUE;  // a removal may go on
    }
    if (message == WM_CLOSE) {
        ::DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

CNoticeWindow::~CNoticeWindow() {
    if (m_thread.joinable()) {
        ::PostMessageW(static_cast<HWND>(m_window.load()), WM_CLOSE, 0, 0);
        m_thread.join();
    }
}

bool CNoticeWindow::Start(const wchar_t* windowClass, Handlers handlers) {
    m_handlers = std::move(handlers);
    std::promise<bool> started;
    auto running = started.get_future();
    // started lives on Start's stack, but Start does not return before get() has Run's answer, and
    // Run does not touch the promise after setting it.
    m_thread = std::thread([this, windowClass, &started] { Run(windowClass, &started); });
    if (!running.get()) {
        m_thread.join();
        return false;
    }
    return true;
}

void CNoticeWindow::Run(const wchar_t* windowClass, std::promise<bool>* started) {
    WNDCLASSEXW registered{};
    registered.cbSize = sizeof registered;
    registered.lpfnWndProc = NoticeProc;
    registered.hInstance = ::GetModuleHandleW(nullptr);
    registered.lpszClassName = windowClass;
    ::RegisterClassExW(&registered);  // registered already by an earlier window: fine
    HWND window = ::CreateWindowExW(0, windowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    registered.hInstance, nullptr);
    if (window == nullptr) {
        started->set_value(false);
        return;
    }
    // Notices come through this thread's message loop only, after the start.
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_window = window;
    if (!m_handlers.start(window)) {
        ::DestroyWindow(window);
        started->set_value(false);
        return;
    }
    started->set_value(true);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::DispatchMessageW(&message);
    }
    m_handlers.stop();
}
