#pragma once

#include <string>
#include <vector>

#include "modem/DeviceList.h"

// The devices present, from SetupAPI, read as discovery has always read them: every device of
// every setup class with a REG_SZ "PortName" in its hardware key is a port, described by its
// device description; the devices of the modem interface class are the modem-class devices,
// named by their friendly name. Each device's USB function is read from its hardware ids, and a
// USB device's function without a port is listed too (a device without its driver has none).
// Properties of any length are read whole, and a text that is not terminated ends where its
// value ends.
class CSetupApiDeviceList : public IDeviceList {
  public:
    std::vector<DeviceInfo> Devices() override;
};
