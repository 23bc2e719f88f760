/*
 * Presents a plugged-in simulator as the two devices discovery looks for, an AT port and a modem,
 * and reports plugging and unplugging through the notify callback. m_simulator, guarded by
 * m_mutex, is the shared state: Plug sets it, the unplug handler clears it, and Devices reads it.
 */
#include "modem/sim/SimulatedDevices.h"

#include "modem/ModemFinder.h"

CSimulatedDevices::CSimulatedDevices(DeviceNotify notify) : m_notify(std::move(notify)) {}

void CSimulatedDevices::Plug(sim::CEls62Simulator& simulator) {
    {
        std::lock_guard lock(m_mutex);
        m_simulator = &simulator;
    }
    const std::string dataPort = simulator.DataPortPath();
    simulator.SetUnplugHandler([this, dataPort] {
        {
            std::lock_guard lock(m_mutex);
            m_simulator = nullptr;
        }
        // The notice goes out after the lock is released, so a callback that calls Devices does
        // not deadlock on m_mutex.
        m_notify(DBT_DEVICEREMOVECOMPLETE, dataPort);
    });
    m_notify(DBT_DEVICEARRIVAL, dataPort);
}

std::vector<DeviceInfo> CSimulatedDevices::Devices() {
    std::lock_guard lock(m_mutex);
    // With no simulator plugged in, the list is empty.
    if (m_simulator == nullptr) {
        return {};
    }
    DeviceInfo atPort;
    atPort.portName = m_simulator->AtPortPath();
    atPort.description = kAtPortText;
    atPort.friendlyName = std::string(kAtPortText) + " (" + m_simulator->AtPortPath() + ")";
    DeviceInfo modem;
    modem.portName = m_simulator->DataPortPath();
    modem.description = kModemDeviceText;
    modem.friendlyName = kModemDeviceText;
    modem.isModem = true;
    return {atPort, modem};
}
