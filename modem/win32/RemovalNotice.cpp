#include "modem/win32/RemovalNotice.h"

#include <windows.h>

#include <dbt.h>

namespace {

LRESULT CALLBACK NoticeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* notice = reinterpret_cast<CRemovalNotice*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_DEVICECHANGE && notice != nullptr) {
        notice->OnDeviceChange(static_cast<unsigned>(wParam),
                               reinterpret_cast<const void*>(lParam));
        return TRUE;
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

HDEVNOTIFY Register(HWND window, HANDLE handle) {
    DEV_BROADCAST_HANDLE filter{};
    filter.dbch_size = sizeof filter;
    filter.dbch_devicetype = DBT_DEVTYP_HANDLE;
    filter.dbch_handle = handle;
    return ::RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

}  // namespace

CRemovalNotice::CRemovalNotice(std::function<void()> release, std::function<void()> retain)
    : m_release(std::move(release)), m_retain(std::move(retain)) {}

CRemovalNotice::~CRemovalNotice() {
    if (m_thread.joinable()) {
        ::PostMessageW(static_cast<HWND>(m_window.load()), WM_CLOSE, 0, 0);
        m_thread.join();
    }
}

bool CRemovalNotice::Start(void* handle) {
    std::promise<bool> started;
    auto running = started.get_future();
    m_thread = std::jthread([this, handle, &started] { Run(handle, &started); });
    if (!running.get()) {
        m_thread.join();
        return false;
    }
    return true;
}

void CRemovalNotice::Run(void* handle, std::promise<bool>* started) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = NoticeProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassExW(&windowClass);  // registered already by an earlier notice: fine
    HWND window = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    windowClass.hInstance, nullptr);
    if (window == nullptr) {
        started->set_value(false);
        return;
    }
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_window = window;
    m_registration = Register(window, handle);
    if (m_registration == nullptr) {
        ::DestroyWindow(window);
        started->set_value(false);
        return;
    }
    started->set_value(true);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::DispatchMessageW(&message);
    }
    Unregister();
}

void CRemovalNotice::Follow(void* handle) {
    Unregister();
    m_registration = Register(static_cast<HWND>(m_window.load()), handle);
}

void CRemovalNotice::Unregister() {
    if (m_registration != nullptr) {
        ::UnregisterDeviceNotification(m_registration);
        m_registration = nullptr;
    }
}

void CRemovalNotice::OnDeviceChange(unsigned event, const void* header) {
    // Only the handle's own notices: the window is registered for nothing else.
    const auto* broadcast = static_cast<const DEV_BROADCAST_HDR*>(header);
    if (broadcast == nullptr || broadcast->dbch_devicetype != DBT_DEVTYP_HANDLE) {
        return;
    }
    switch (event) {
        case DBT_DEVICEQUERYREMOVE:
            m_release();
            break;
        case DBT_DEVICEQUERYREMOVEFAILED:
            m_retain();
            break;
        case DBT_DEVICEREMOVEPENDING:
        case DBT_DEVICEREMOVECOMPLETE:
            // The device is gone: nothing more will come for it.
            m_release();
            Unregister();
            break;
        default:
            break;
    }
}
