#include "modem/win32/DeviceWatch.h"

#include <algorithm>

#include "modem/ModemFinder.h"

// After the program's headers: these define some of the same names as macros.
#include <windows.h>

#include <dbt.h>

#include "modem/win32/DeviceInterfaces.h"

CWin32DeviceWatch::CWin32DeviceWatch(DeviceNotify notify, IDeviceList& devices)
    : m_notify(std::move(notify)), m_devices(devices) {}

CWin32DeviceWatch::~CWin32DeviceWatch() {
    // An arrival's wait ends at once; the window then closes with its member.
    m_stopSource.request_stop();
    m_stop.Wake();
}

bool CWin32DeviceWatch::Start() {
    return m_stop.Valid() &&
           m_window.Start(kWindowClass,
                          {[this](void* window) { return Register(window); },
                           [this](unsigned event, const void*) { OnDeviceChange(event); },
                           [this] { Unregister(); }});
}

bool CWin32DeviceWatch::Register(void* window) {
    // The modems, and the ports: Windows' own driver gives the module ports but no modem.
    const GUID classes[2] = {kModemInterface, kComPortInterface};
    for (int i = 0; i < 2; ++i) {
        DEV_BROADCAST_DEVICEINTERFACE_W filter{};
        filter.dbcc_size = sizeof filter;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = classes[i];
        m_registrations[i] = ::RegisterDeviceNotificationW(static_cast<HWND>(window), &filter,
                                                           DEVICE_NOTIFY_WINDOW_HANDLE);
    }
    if (m_registrations[0] == nullptr || m_registrations[1] == nullptr) {
        Unregister();
        return false;
    }
    // Listed only now: a modem that comes from here on is in the list or in a notice.
    m_seen = WatchedPorts(m_devices.Devices());
    return true;
}

void CWin32DeviceWatch::Unregister() {
    for (void*& registration : m_registrations) {
        if (registration != nullptr) {
            ::UnregisterDeviceNotification(registration);
            registration = nullptr;
        }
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
        WaitForModemPort(
            m_devices, m_stopSource.get_token(), [this](std::chrono::milliseconds pause) {
                ::WaitForSingleObject(m_stop.Waitable(), static_cast<DWORD>(pause.count()));
            });
        now = WatchedPorts(m_devices.Devices());
    }
    NotifyChanges(m_seen, now, m_notify);
    m_seen = std::move(now);
}
