#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "modem/DeviceList.h"
#include "modem/EHSxModem.h"

// Text that marks the module's AT-command port in a port's description.
inline constexpr const char* kAtPortText = "Cinterion ELS62 USB Com Port1";
// Text that marks the module's dial-up device in a modem's friendly name.
inline constexpr const char* kModemDeviceText = "Cinterion ELS62 USB Modem";

// One search for the modem among the devices present; lives for that search only.
class CModemFinder {
  public:
    explicit CModemFinder(IDeviceList& devices) : m_devices(devices) {}

    // A new, not yet started modem object for the first port whose description holds the AT
    // port text, with the dial-up device's name; empty when no port matches.
    std::unique_ptr<CEHSxModem> FindModem();
    // Refills the parallel lists of port names and descriptions.
    void EnumPorts();
    // Lists the ports and sets m_nMatch to the first whose description holds the AT port text;
    // false when none does.
    bool FindPort();
    // The whole friendly name of the first modem-class device that holds the modem text.
    std::string FindModemDeviceName();

    std::vector<std::string> m_arrPorts;
    std::vector<std::string> m_arrDescriptions;
    int m_nMatch = -1;

  private:
    IDeviceList& m_devices;
};

// The port of the modem-class device with exactly this friendly name; empty when none.
std::string FindPortOfModemDevice(IDeviceList& devices, const std::string& friendlyName);

// After an arrival notice: the system may list the modem device before the module's AT port is
// ready. Looks for the AT port up to kArrivalLooks times, pausing between looks with pause
// (which returns early when stop is requested); true once discovery finds the port.
inline constexpr int kArrivalLooks = 8;
inline constexpr std::chrono::milliseconds kArrivalPause{50};
bool WaitForModemPort(IDeviceList& devices, std::stop_token stop,
                      const std::function<void(std::chrono::milliseconds)>& pause);
