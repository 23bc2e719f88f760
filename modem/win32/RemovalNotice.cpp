/*
 * Binds a CNoticeWindow to one device handle so that the system's removal requests reach the
 * release and retain callbacks. Start gives the window three handlers: a start handler that
 * registers a DBT_DEVTYP_HANDLE filter for the handle, a notice handler that sorts the events, and
 * a stop handler that unregisters. m_registration is touched only on the window's thread: by the
 * start handler, the notices, Follow when retain calls it, and stop.
 */
#include "modem/win32/RemovalNotice.h"

#include <windows.h>

#include <dbt.h>

namespace {

HDEVNOTIFY Register(void* window, void* handle) {
    DEV_BROADCAST_HANDLE filter{};
    filter.dbch_size = sizeof filter;
    filter.dbch_devicetype = DBT_DEVTYP_HANDLE;
    filter.dbch_handle = handle;
    return ::RegisterDeviceNotificationW(static_cast<HWND>(window), &filter,
                                         DEVICE_NOTIFY_WINDOW_HANDLE);
}

}  // namespace

CRemovalNotice::CRemovalNotice(std::function<void()> release, std::function<void()> retain)
    : m_release(std::move(release)), m_retain(std::move(retain)) {}

bool CRemovalNotice::Start(void* handle) {
    return m_window.Start(kWindowClass, {[this, handle](void* window) {
                                             m_registration = Register(window, handle);
                                             return m_registration != nullptr;
                                         },
                                         [this](unsigned event, const void* header) {
                                             OnDeviceChange(event, header);
                                         },
                                         [this] { Unregister(); }});
}

// Follow runs after Start, so the window exists already; a failed registration leaves
// m_registration null and the new handle without notices.
void CRemovalNotice::Follow(void* handle) {
    Unregister();
    m_registration = Register(m_window.Window(), handle);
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
        // release has closed the handle when it returns, so this program no longer holds the
        // device open when the query is answered.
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
