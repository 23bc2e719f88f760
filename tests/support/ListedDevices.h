#pragma once

#include <optional>
#include <string>
#include <vector>

#include "modem/DeviceList.h"

// A device list as the platform would report it.
class CListedDevices : public IDeviceList {
  public:
    explicit CListedDevices(std::vector<DeviceInfo> devices = {}) : m_devices(std::move(devices)) {}
    std::vector<DeviceInfo> Devices() override { return m_devices; }
    // The devices from now on, as a plug-in or an unplug leaves them.
    void Set(std::vector<DeviceInfo> devices) { m_devices = std::move(devices); }

  private:
    std::vector<DeviceInfo> m_devices;
};

inline DeviceInfo Port(const std::string& port, std::optional<std::string> description) {
    DeviceInfo device;
    device.portName = port;
    device.description = std::move(description);
    return device;
}

inline DeviceInfo Modem(const std::string& port, const std::string& friendlyName) {
    DeviceInfo device;
    device.portName = port;
    device.description = friendlyName;
    device.friendlyName = friendlyName;
    device.isModem = true;
    return device;
}

// The device as a function of a USB device: of the module's own (its vendor and product id)
// unless told otherwise.
inline DeviceInfo OfUsb(DeviceInfo device, std::optional<unsigned> interfaceNumber,
                        unsigned vendorId = 0x1E2D, unsigned productId = 0x00D0) {
    device.usb = UsbFunction{vendorId, productId, interfaceNumber};
    return device;
}
