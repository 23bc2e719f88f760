#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "base/WakeSignal.h"
#include "modem/DeviceList.h"
#include "modem/win32/NoticeWindow.h"

// Arrival and removal of modem-class devices and of the module's AT ports on Windows: a
// message-only window on a thread of its own, registered with RegisterDeviceNotificationW for
// the modem and the COM port interface classes. A notice only says that something changed: the
// watch lists the devices again and reports the ports of WatchedPorts that went and came (an
// arrival once discovery finds the AT port too, or after a short bounded wait for it). The
// callback runs on the watch's thread.
class CWin32DeviceWatch {
  public:
    CWin32DeviceWatch(DeviceNotify notify, IDeviceList& devices);
    ~CWin32DeviceWatch();
    CWin32DeviceWatch(const CWin32DeviceWatch&) = delete;
    CWin32DeviceWatch& operator=(const CWin32DeviceWatch&) = delete;

    // False when the window or the registration cannot be had; the program then runs without
    // the watch.
    bool Start();

    // The class of the watch's message-only window: the system's notices go to it.
    static constexpr const wchar_t* kWindowClass = L"QP715DeviceWatch";

  private:
    // On the watch's thread.
    bool Register(void* window);
    void Unregister();
    void OnDeviceChange(unsigned event);

    DeviceNotify m_notify;
    IDeviceList& m_devices;
    std::vector<std::string> m_seen;  // the watched ports; watch thread
    void* m_registrations[2] = {};    // the modem and the port classes'; watch thread
    CWakeSignal m_stop;
    std::stop_source m_stopSource;  // for the arrival's wait
    CNoticeWindow m_window;         // last: its thread ends before the rest goes
};
