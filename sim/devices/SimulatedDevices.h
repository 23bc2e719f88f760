#pragma once

#include <mutex>

#include "modem/DeviceList.h"
#include "sim/Els62Simulator.h"

// The module's devices as discovery sees them, on these ports, as the driver names them.
std::vector<DeviceInfo> SimulatedModemDevices(const std::string& atPort,
                                              const std::string& dataPort,
                                              sim::PortDriver driver = sim::PortDriver::Module);

// The module simulator as a device of the machine: while plugged in, its devices are those of
// SimulatedModemDevices with the scenario's driver; with the module's own, its AT port is a port
// device with the module's AT-port description and its data port a modem-class device with the
// module's friendly name, so discovery finds it as it finds the real modem. Plugging in (and
// the simulator's replug) gives an arrival notice, its unplug a removal notice, each naming the
// modem device's port (the AT port where there is no modem device; no notice without ports).
// The simulator must be stopped before this object goes.
class CSimulatedDevices : public IDeviceList {
  public:
    // notify runs on the caller's thread for Plug, on the simulator's thread for its unplug.
    explicit CSimulatedDevices(DeviceNotify notify);

    void Plug(sim::CEls62Simulator& simulator);
    std::vector<DeviceInfo> Devices() override;

  private:
    DeviceNotify m_notify;
    std::mutex m_mutex;
    sim::CEls62Simulator* m_simulator = nullptr;  // null while unplugged
};
