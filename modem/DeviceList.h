#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The USB function a device belongs to, where the platform tells it: its hardware id on
// Windows ("USB\VID_1E2D&PID_00D0&MI_02").
struct UsbFunction {
    unsigned vendorId = 0;
    unsigned productId = 0;
    // The interface number of a composite device's function ("MI_02"); none for the device as
    // a whole.
    std::optional<unsigned> interfaceNumber;
    bool operator==(const UsbFunction&) const = default;
};

// The USB function a hardware id names: "USB\VID_vvvv&PID_pppp", then any "&REV_rrrr" and the
// interface ("&MI_ii"), in hexadecimal digits of either case. Nothing for another bus's id or
// one of another form.
std::optional<UsbFunction> UsbFunctionOfHardwareId(std::string_view id);

// One device present in the machine, as device discovery sees it.
struct DeviceInfo {
    // The port name of a port device (COM7, /dev/ttyACM1); empty for devices without one.
    std::optional<std::string> portName;
    // The device's description; empty when it cannot be read.
    std::optional<std::string> description;
    // The friendly name that the dial-up service knows the device by; empty when unreadable.
    std::optional<std::string> friendlyName;
    // A member of the modem device-interface class (the devices a dial-up can use).
    bool isModem = false;
    // The USB function, where the platform tells it.
    std::optional<UsbFunction> usb;
};

// The devices present now, in the platform's enumeration order.
class IDeviceList {
  public:
    virtual ~IDeviceList() = default;
    virtual std::vector<DeviceInfo> Devices() = 0;
};

// Arrival and removal of modem-class devices, as the window's device-change handler takes them:
// the message WM_DEVICECHANGE with the event in wParam and the device's port (portName of its
// DeviceInfo) alongside.
#ifndef WM_DEVICECHANGE  // windows.h has it as a macro of the same value
constexpr unsigned WM_DEVICECHANGE = 0x0219;
#endif
enum DeviceEvent : unsigned {
    DBT_DEVICEARRIVAL = 0x8000,
    DBT_DEVICEREMOVECOMPLETE = 0x8004,
};

// Where a device source sends its notices: the event and the port of the modem-class device.
using DeviceNotify = std::function<void(DeviceEvent event, const std::string& port)>;

// For sources that can only tell that something changed: a removal notice for each port of
// before that is not in after, then an arrival notice for each port of after not in before.
void NotifyChanges(const std::vector<std::string>& before, const std::vector<std::string>& after,
                   const DeviceNotify& notify);
