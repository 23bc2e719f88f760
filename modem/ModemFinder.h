#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "modem/DeviceList.h"
#include "modem/EHSxModem.h"

// Text that marks the module's AT-command port in a port's description.
inline constexpr const char* kAtPortText = "Cinterion ELS62 USB Com Port1";
// Text that marks the module's dial-up device in a modem's friendly name.
inline constexpr const char* kModemDeviceText = "Cinterion ELS62 USB Modem";
// The module's USB function, for ports that a driver other than the module's own names (Windows'
// own CDC driver calls each "USB Serial Device"): the ELS62-E's vendor and product id, and the
// interfaces of its modem port and of its AT port, as resources/udev/70-qp715-manager.rules
// assumes them.
inline constexpr unsigned kModuleVendorId = 0x1E2D;
inline constexpr unsigned kModuleProductId = 0x00D0;
inline constexpr unsigned kModemPortInterface = 0x00;
inline constexpr unsigned kAtPortInterface = 0x02;

// One search for the modem among the devices present; lives for that search only.
class CModemFinder {
  public:
    explicit CModemFinder(IDeviceList& devices) : m_devices(devices) {}

    // A new, not yet started modem object for the AT port (FindPort), with the dial-up device's
    // name; empty when there is no AT port.
    std::unique_ptr<CEHSxModem> FindModem();
    // Refills the parallel lists of port names and descriptions.
    void EnumPorts();
    // Lists the ports and sets m_nMatch to the AT port: the first whose description holds the
    // AT port text, else the first port of the module's AT interface; false when there is none.
    bool FindPort();
    // The whole friendly name of the first modem-class device that holds the modem text, else
    // that of the first modem-class device of the module's modem interface.
    std::string FindModemDeviceName();
    // Whether a device of the module's USB device is present, with or without ports: the modem
    // is plugged in, though without a driver that gives it its ports it is not found.
    bool ModulePluggedIn();

    std::vector<std::string> m_arrPorts;
    std::vector<std::string> m_arrDescriptions;
    int m_nMatch = -1;

  private:
    IDeviceList& m_devices;
    std::vector<bool> m_atInterfaces;  // parallel to m_arrPorts: the module's AT interface
};

// Whether the device belongs to the module's USB device; with an interface number, to that
// function of it.
bool IsModuleDevice(const DeviceInfo& device,
                    std::optional<unsigned> interfaceNumber = std::nullopt);

// The ports whose coming and going a device watch reports: those of the modem-class devices and
// every port that discovery would take for an AT port, in the devices' order.
std::vector<std::string> WatchedPorts(const std::vector<DeviceInfo>& devices);

// The port of the modem-class device with exactly this friendly name; empty when none.
std::string FindPortOfModemDevice(IDeviceList& devices, const std::string& friendlyName);

// After an arrival notice: the system may list the modem device before the module's AT port is
// ready. Looks for the AT port up to kArrivalLooks times, pausing between looks with pause
// (which returns early when stop is requested); true once discovery finds the port.
inline constexpr int kArrivalLooks = 8;
inline constexpr std::chrono::milliseconds kArrivalPause{50};
bool WaitForModemPort(IDeviceList& devices, std::stop_token stop,
                      const std::function<void(std::chrono::milliseconds)>& pause);
