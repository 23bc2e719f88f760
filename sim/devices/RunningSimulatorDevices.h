#pragma once

#include <thread>
#include <vector>

#include "base/posix/UniqueFd.h"
#include "base/posix/WakePipe.h"
#include "modem/DeviceList.h"
#include "sim/SimulatorRegistry.h"

// The els62-sim processes that run for this user, as devices of the machine: each as the
// module's AT port and modem device (see CSimulatedDevices). While started, a watch on their
// registry turns a simulator's unplug, replug, start and end into removal and arrival notices.
class CRunningSimulatorDevices : public IDeviceList {
  public:
    explicit CRunningSimulatorDevices(DeviceNotify notify);
    ~CRunningSimulatorDevices() override;
    CRunningSimulatorDevices(const CRunningSimulatorDevices&) = delete;
    CRunningSimulatorDevices& operator=(const CRunningSimulatorDevices&) = delete;

    // False when the registry cannot be watched; the devices are still listed.
    bool StartWatch();
    std::vector<DeviceInfo> Devices() override;

  private:
    void Watch(std::stop_token stop);
    // Notices for the modem devices that came and went since the last look.
    void Compare();

    DeviceNotify m_notify;
    std::vector<sim::RunningSimulator> m_seen;  // as the last notices left them; watch thread
    CUniqueFd m_inotify;
    CWakePipe m_wake;
    std::jthread m_thread;
};
