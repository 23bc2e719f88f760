#include "modem/win32/DeviceWatch.h"

#include <algorithm>

#include "modem/ModemFinder.h"

// After the program's headers: these define some of the same names as macros.
#include <windows.h>

#include <dbt.h>

#include "modem/win32/DeviceInterfaces.h"

namespace {

LRESULT CALLBACK WatchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* watch = reinterpret_cast<CWin32DeviceWatch*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_DEVICECHANGE && watch != nullptr) {
        watch->OnDeviceChange(static_cast<unsigned>(wParam));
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

}  // namespace

CWin32DeviceWatch::CWin32DeviceWatch(DeviceNotify notify, IDeviceList& devices)
    : m_notify(std::move(notify)), m_devices(devices) {}

CWin32DeviceWatch::~CWin32DeviceWatch() {
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_stop.Wake();
        ::PostMessageW(static_cast<HWND>(m_window.load()), WM_CLOSE, 0, 0);
        m_thread.join();
    }
}

bool CWin32DeviceWatch::Start() {
    if (!m_stop.Valid()) {
        return false;
    }
    std::promise<bool> started;
    auto running = started.get_future();
    m_thread = std::jthread([this, &started](std::stop_token stop) { Run(stop, &started); });
    if (!running.get()) {
        m_thread.join();
        return false;
    }
    return true;
}

void CWin32DeviceWatch::Run(std::stop_token stop, std::promise<bool>* started) {
    m_stopToken = stop;
    const auto fail = [&] { started->set_value(false); };
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WatchProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassExW(&windowClass);  // registered already by an earlier watch: fine
    HWND window = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    windowClass.hInstance, nullptr);
    if (window == nullptr) {
        fail();
        return;
    }
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The modems, and the ports: Windows' own driver gives the module ports but no modem.
    HDEVNOTIFY registrations[2] = {};
    for (int i = 0; i < 2; ++i) {
        DEV_BROADCAST_DEVICEINTERFACE_W filter{};
        filter.dbcc_size = sizeof filter;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = i == 0 ? kModemInterface : kComPortInterface;
        registrations[i] =
            ::RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    }
    if (registrations[0] == nullptr || registrations[1] == nullptr) {
        for (HDEVNOTIFY registration : registrations) {
            if (registration != nullptr) {
                ::UnregisterDeviceNotification(registration);
            }
        }
        ::DestroyWindow(window);
        fail();
        return;
    }
    m_window = window;
    // Listed only now: a modem that comes from here on is in the list or in a notice.
    m_seen = WatchedPorts(m_devices.Devices());
    started->set_value(true);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::DispatchMessageW(&message);
    }
    for (HDEVNOTIFY registration : registrations) {
        ::UnregisterDeviceNotification(registration);
    }
}

void CWin32DeviceWatch::OnDeviceChange(unsigned event) {
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE &&
        event != DBT_DEVNODES_CHANGED) {
        return;
    }
    auto now = WatchedPorts(m_devices.Devices());
    if (std::any_of(now.begin(), now.end(), [this](const std::string& port) {
            return std::find(m_seen.begin(), m_seen.end(), port) == m_seen.end();
        })) {
        // A device came: the AT port may follow its modem device a moment later.
        WaitForModemPort(m_devices, m_stopToken, [this](std::chrono::milliseconds pause) {
            ::WaitForSingleObject(m_stop.Waitable(), static_cast<DWORD>(pause.count()));
        });
        now = WatchedPorts(m_devices.Devices());
    }
    NotifyChanges(m_seen, now, m_notify);
    m_seen = std::move(now);
}
