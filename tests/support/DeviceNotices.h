#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "modem/DeviceList.h"

// The notices of a device watch as "arrival PORT" and "removal PORT", waited for as they come.
class CDeviceNotices {
  public:
    DeviceNotify Notify() {
        return [this](DeviceEvent event, const std::string& port) {
            std::lock_guard lock(m_mutex);
            m_notices.push_back((event == DBT_DEVICEARRIVAL ? "arrival " : "removal ") + port);
            m_changed.notify_all();
        };
    }
    // Waits until the notices are these; false after a generous bound.
    bool WaitFor(const std::vector<std::string>& expected) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return m_notices == expected; });
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_notices;
};
