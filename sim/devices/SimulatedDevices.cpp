/*
 * Presents a running module simulator as the machine's device list and sends its plug notices.
 * Plug stores the simulator under the mutex, hooks its unplug and replug so they clear or restore
 * that pointer before sending a removal or arrival notice, then sends one arrival of its own.
 * Devices builds the list from the current simulator's ports and driver through
 * SimulatedModemDevices, and returns nothing while no simulator is plugged.
 */
#include "sim/devices/SimulatedDevices.h"

#include "modem/ModemFinder.h"

CSimulatedDevices::CSimulatedDevices(DeviceNotify notify) : m_notify(std::move(notify)) {}

namespace {

// The port a notice of the simulator names.
std::string NoticePort(const sim::CEls62Simulator& simulator) {
    // With the module's driver the notice names the data port, with a generic driver the AT port;
    // with no driver there is no port, so the empty name makes Plug's notify wrapper drop the
    // notice.
    switch (simulator.GetScenario().driver) {
        case sim::PortDriver::Module:
            return simulator.DataPortPath();
        case sim::PortDriver::Generic:
            return simulator.AtPortPath();
        case sim::PortDriver::None:
            break;
    }
    return {};
}

}  // namespace

void CSimulatedDevices::Plug(sim::CEls62Simulator& simulator) {
    {
        std::lock_guard lock(m_mutex);
        // Set before any notice goes out, so a listener that calls Devices on arrival already
        // finds the ports.
        m_simulator = &simulator;
    }
    // Wraps m_notify so that an empty port name sends nothing.
    const auto notify = [this](DeviceEvent event, const std::string& port) {
        if (!port.empty()) {
            m_notify(event, port);
        }
    };
    // The notices name the port as it was when the notice happened.
    simulator.SetUnplugHandler([this, &simulator, notify] {
        {
            std::lock_guard lock(m_mutex);
            // Cleared before the removal notice, so Devices called from the listener already
            // returns an empty list.
            m_simulator = nullptr;
        }
        notify(DBT_DEVICEREMOVECOMPLETE, NoticePort(simulator));
    });
    simulator.SetReplugHandler([this, &simulator, notify] {
        {
            std::lock_guard lock(m_mutex);
            m_simulator = &simulator;
        }
        notify(DBT_DEVICEARRIVAL, NoticePort(simulator));
    });
    // The first arrival, on the caller's thread; later ones come from the replug handler.
    notify(DBT_DEVICEARRIVAL, NoticePort(simulator));
}

std::vector<DeviceInfo> SimulatedModemDevices(const std::string& atPort,
                                              const std::string& dataPort, sim::PortDriver driver) {
    const auto function = [](unsigned interfaceNumber) {
        return UsbFunction{kModuleVendorId, kModuleProductId, interfaceNumber};
    };
    // Without a driver only the USB device itself is seen: no port name and no interface number.
    if (driver == sim::PortDriver::None) {
        DeviceInfo module;
        module.description = "ELS62-E";
        module.usb = UsbFunction{kModuleVendorId, kModuleProductId, std::nullopt};
        return {module};
    }
    DeviceInfo at;
    at.portName = atPort;
    at.usb = function(kAtPortInterface);
    DeviceInfo data;
    data.portName = dataPort;
    data.usb = function(kModemPortInterface);
    if (driver == sim::PortDriver::Generic) {
        // Both ports get the same description and differ only in the port inside the friendly
        // name, for example "USB Serial Device (COM5)".
        at.description = data.description = "USB Serial Device";
        at.friendlyName = "USB Serial Device (" + atPort + ")";
        data.friendlyName = "USB Serial Device (" + dataPort + ")";
        return {at, data};
    }
    at.description = kAtPortText;
    at.friendlyName = std::string(kAtPortText) + " (" + atPort + ")";
    data.description = kModemDeviceText;
    data.friendlyName = kModemDeviceText;
    // Only the module driver's data port is flagged as a modem, and its friendly name carries no
    // port.
    data.isModem = true;
    return {at, data};
}

std::vector<DeviceInfo> CSimulatedDevices::Devices() {
    // Held while the ports are read, so an unplug on the simulator's thread cannot clear the
    // pointer in between.
    std::lock_guard lock(m_mutex);
    if (m_simulator == nullptr) {
        return {};
    }
    return SimulatedModemDevices(m_simulator->AtPortPath(), m_simulator->DataPortPath(),
                                 m_simulator->GetScenario().driver);
}
