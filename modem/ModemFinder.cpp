#include "modem/ModemFinder.h"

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

std::unique_ptr<CEHSxModem> CModemFinder::FindModem() {
    EnumPorts();
    for (std::size_t i = 0; i < m_arrDescriptions.size(); ++i) {
        if (m_arrDescriptions[i].find(kAtPortText) != std::string::npos) {
            m_nMatch = static_cast<int>(i);
            auto modem = std::make_unique<CEHSxModem>(m_arrPorts[i], MakeSerialPort());
            modem->m_strDeviceName = FindModemDeviceName();
            return modem;
        }
    }
    return nullptr;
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
