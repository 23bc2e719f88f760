/*
 * Finds the module's AT-command port and its dial-up device among the devices an IDeviceList
 * reports, and follows ports as they come and go. EnumPorts refills three parallel lists (port
 * names, descriptions, AT-interface flags), FindPort scans them and leaves the match's index in
 * m_nMatch, and FindModem needs that index to pick from m_arrPorts. The free functions serve a
 * device watch: WatchedPorts chooses the ports to follow, NotifyChanges turns two port lists into
 * removal and arrival notices, and WaitForModemPort repeats discovery after an arrival.
 */
#include "modem/ModemFinder.h"

#include <algorithm>

namespace {

bool HasAtPortText(const std::optional<std::string>& description) {
    return description && description->find(kAtPortText) != std::string::npos;
}

}  // namespace

bool IsModuleDevice(const DeviceInfo& device, std::optional<unsigned> interfaceNumber) {
    // A device without USB data never matches; without an interface number, any function with the
    // vendor and product id matches.
    return device.usb && device.usb->vendorId == kModuleVendorId &&
           device.usb->productId == kModuleProductId &&
           (!interfaceNumber || device.usb->interfaceNumber == interfaceNumber);
}

void CModemFinder::EnumPorts() {
    // All three lists are cleared together, so a repeated call does not append, and index i means
    // the same port in each.
    m_arrPorts.clear();
    m_arrDescriptions.clear();
    m_atInterfaces.clear();
    for (const DeviceInfo& device : m_devices.Devices()) {
        if (device.portName) {
            // An unreadable description keeps its place, so the lists stay parallel.
            m_arrPorts.push_back(*device.portName);
            m_arrDescriptions.push_back(device.description.value_or(""));
            m_atInterfaces.push_back(IsModuleDevice(device, kAtPortInterface));
        }
    }
}

bool CModemFinder::FindPort() {
    EnumPorts();
    // The description pass runs over the whole list first, so a described port wins over an
    // earlier interface match: with ports [A (AT interface, generic name), B (AT text)], m_nMatch
    // becomes 1.
    for (std::size_t i = 0; i < m_arrDescriptions.size(); ++i) {
        if (HasAtPortText(m_arrDescriptions[i])) {
            m_nMatch = static_cast<int>(i);
            return true;
        }
    }
    // Named by another driver: the module's AT interface.
    for (std::size_t i = 0; i < m_atInterfaces.size(); ++i) {
        if (m_atInterfaces[i]) {
            m_nMatch = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

std::unique_ptr<CEHSxModem> CModemFinder::FindModem() {
    if (!FindPort()) {
        return nullptr;
    }
    // m_nMatch is valid here only because FindPort just returned true; the device name is looked
    // up separately and may be empty.
    auto modem = std::make_unique<CEHSxModem>(m_arrPorts[m_nMatch], MakeSerialPort());
    modem->m_strDeviceName = FindModemDeviceName();
    return modem;
}

std::string CModemFinder::FindModemDeviceName() {
    // One copy of the list serves both passes, so they see the same devices.
    const auto devices = m_devices.Devices();
    for (const DeviceInfo& device : devices) {
        if (device.isModem && device.friendlyName &&
            device.friendlyName->find(kModemDeviceText) != std::string::npos) {
            return *device.friendlyName;
        }
    }
    // Runs only when no friendly name holds the modem text, so a name match wins over an interface
    // match.
    for (const DeviceInfo& device : devices) {
        if (device.isModem && device.friendlyName && IsModuleDevice(device, kModemPortInterface)) {
            return *device.friendlyName;
        }
    }
    return {};
}

bool CModemFinder::ModulePluggedIn() {
    const auto devices = m_devices.Devices();
    return std::any_of(devices.begin(), devices.end(),
                       [](const DeviceInfo& device) { return IsModuleDevice(device); });
}

std::vector<std::string> WatchedPorts(const std::vector<DeviceInfo>& devices) {
    std::vector<std::string> ports;
    for (const DeviceInfo& device : devices) {
        // Uses the same two AT tests as FindPort, so any port discovery could pick is watched.
        if (device.portName && (device.isModem || HasAtPortText(device.description) ||
                                IsModuleDevice(device, kAtPortInterface))) {
            ports.push_back(*device.portName);
        }
    }
    return ports;
}

std::string FindPortOfModemDevice(IDeviceList& devices, const std::string& friendlyName) {
    for (const DeviceInfo& device : devices.Devices()) {
        // An absent friendly name never equals the given one, so nameless devices are passed over.
        if (device.isModem && device.friendlyName == friendlyName && device.portName) {
            return *device.portName;
        }
    }
    return {};
}

bool WaitForModemPort(IDeviceList& devices, std::stop_token stop,
                      const std::function<void(std::chrono::milliseconds)>& pause) {
    // Looks are counted from 1; with 8 looks at 50 ms, discovery runs at most 8 times with at most
    // 7 pauses (350 ms), and a fresh finder enumerates each time.
    for (int look = 1;; ++look) {
        if (CModemFinder(devices).FindPort()) {
            return true;
        }
        // A stop request ends the wait after the current look, without another pause.
        if (look == kArrivalLooks || stop.stop_requested()) {
            return false;
        }
        pause(kArrivalPause);
    }
}

void NotifyChanges(const std::vector<std::string>& before, const std::vector<std::string>& after,
                   const DeviceNotify& notify) {
    const auto has = [](const std::vector<std::string>& ports, const std::string& port) {
        return std::find(ports.begin(), ports.end(), port) != ports.end();
    };
    // Removals go out before arrivals, and a port in both lists gets no notice: before {COM3,
    // COM4}, after {COM4, COM5} gives removal of COM3, then arrival of COM5.
    for (const auto& port : before) {
        if (!has(after, port)) {
            notify(DBT_DEVICEREMOVECOMPLETE, port);
        }
    }
    for (const auto& port : after) {
        if (!has(before, port)) {
            notify(DBT_DEVICEARRIVAL, port);
        }
    }
}
