#include "sim/devices/SimulatedDevices.h"

#include "modem/ModemFinder.h"

CSimulatedDevices::CSimulatedDevices(DeviceNotify notify) : m_notify(std::move(notify)) {}

void CSimulatedDevices::Plug(sim::CEls62Simulator& simulator) {
    {
        std::lock_guard lock(m_mutex);
        m_simulator = &simulator;
    }
    // The notices name the modem device's port as it was when the notice happened.
    simulator.SetUnplugHandler([this, &simulator] {
        {
            std::lock_guard lock(m_mutex);
            m_simulator = nullptr;
        }
        m_notify(DBT_DEVICEREMOVECOMPLETE, simulator.DataPortPath());
    });
    simulator.SetReplugHandler([this, &simulator] {
        {
            std::lock_guard lock(m_mutex);
            m_simulator = &simulator;
        }
        m_notify(DBT_DEVICEARRIVAL, simulator.DataPortPath());
    });
    m_notify(DBT_DEVICEARRIVAL, simulator.DataPortPath());
}

std::vector<DeviceInfo> SimulatedModemDevices(const std::string& atPort,
                                              const std::string& dataPort) {
    DeviceInfo at;
    at.portName = atPort;
    at.description = kAtPortText;
    at.friendlyName = std::string(kAtPortText) + " (" + atPort + ")";
    DeviceInfo modem;
    modem.portName = dataPort;
    modem.description = kModemDeviceText;
    modem.friendlyName = kModemDeviceText;
    modem.isModem = true;
    return {at, modem};
}

std::vector<DeviceInfo> CSimulatedDevices::Devices() {
    std::lock_guard lock(m_mutex);
    if (m_simulator == nullptr) {
        return {};
    }
    return SimulatedModemDevices(m_simulator->AtPortPath(), m_simulator->DataPortPath());
}
