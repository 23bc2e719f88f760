#include "modem/ModemFinder.h"

#include <algorithm>

void CModemFinder::EnumPorts() {
    m_arrPorts.clear();
    m_arrDescriptions.clear();
    for (const DeviceInfo& device : m_devices.Devices()) {
        if (device.portName) {
            // An unreadable description keeps its place, so the lists stay parallel.
            m_arrPorts.push_back(*device.portName);
            m_arrDescriptions.push_back(device.description.value_or(""));
        }
    }
}

bool CModemFinder::FindPort() {
    EnumPorts();
    for (std::size_t i = 0; i < m_arrDescriptions.size(); ++i) {
        if (m_arrDescriptions[i].find(kAtPortText) != std::string::npos) {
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
    auto modem = std::make_unique<CEHSxModem>(m_arrPorts[m_nMatch], MakeSerialPort());
    modem->m_strDeviceName = FindModemDeviceName();
    return modem;
}

std::string CModemFinder::FindModemDeviceName() {
    for (const DeviceInfo& device : m_devices.Devices()) {
        if (device.isModem && device.friendlyName &&
            device.friendlyName->find(kModemDeviceText) != std::string::npos) {
            return *device.friendlyName;
        }
    }
    return {};
}

std::string FindPortOfModemDevice(IDeviceList& devices, const std::string& friendlyName) {
    for (const DeviceInfo& device : devices.Devices()) {
        if (device.isModem && device.friendlyName == friendlyName && device.portName) {
            return *device.portName;
        }
    }
    return {};
}

bool WaitForModemPort(IDeviceList& devices, std::stop_token stop,
                      const std::function<void(std::chrono::milliseconds)>& pause) {
    for (int look = 1;; ++look) {
        if (CModemFinder(devices).FindPort()) {
            return true;
        }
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
