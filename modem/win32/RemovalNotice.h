#pragma once

#include <functional>

#include "modem/win32/NoticeWindow.h"

// The system's requests to remove the device behind an open handle (the device disabled, its
// driver updated, "Safely Remove Hardware"): a notice window registered with
// RegisterDeviceNotificationW for the handle (DBT_DEVTYP_HANDLE). The system asks the windows
// of open handles before it removes a device, and wants a restart while one stays open. release
// runs on the notice's thread for the query, for a removal that is pending and for one that is
// complete, and has closed the handle when it returns; when a query is called off (another
// program refused it), retain runs there, to open the device again. (No Windows header here:
// the core's headers name some of the same things.)
class CRemovalNotice {
  public:
    CRemovalNotice(std::function<void()> release, std::function<void()> retain);
    CRemovalNotice(const CRemovalNotice&) = delete;
    CRemovalNotice& operator=(const CRemovalNotice&) = delete;

    // Starts the window and registers it for the device of the handle; false when either cannot
    // be had (the handle then goes without the notices).
    bool Start(void* handle);
    // Registers for a new handle of the device in place of the old one: from retain.
    void Follow(void* handle);

    // The class of the notice's message-only window: the system's notices go to it.
    static constexpr const wchar_t* kWindowClass = L"QP715PortRemoval";

  private:
    // On the notice's thread.
    void OnDeviceChange(unsigned event, const void* header);
    void Unregister();

    std::function<void()> m_release;
    std::function<void()> m_retain;
    void* m_registration = nullptr;  // the notice's thread's
    CNoticeWindow m_window;          // last: its thread ends before the rest goes
};
