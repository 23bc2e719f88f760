/*
 * Lists the USB tty devices that udev knows and watches udev for modem-class ttys coming and
 * going. Both paths read a device's properties into a map and let DeviceFromUdevProperties build
 * the DeviceInfo from it. Start creates the context and the monitor, then starts a thread that
 * runs Run, which blocks on the monitor's descriptor and on m_wake. The destructor requests a stop
 * and wakes the pipe, so that the blocking poll returns and the thread can be joined.
 */
#include "modem/udev/UdevDeviceList.h"

#include <libudev.h>
#include <poll.h>

#include <cerrno>

#include "modem/ModemFinder.h"

// The four overloads let one deleter type serve all four unique_ptr kinds.
void UdevUnref::operator()(udev* context) const {
    udev_unref(context);
}

void UdevUnref::operator()(udev_device* device) const {
    udev_device_unref(device);
}

void UdevUnref::operator()(udev_enumerate* enumerate) const {
    udev_enumerate_unref(enumerate);
}

void UdevUnref::operator()(udev_monitor* monitor) const {
    udev_monitor_unref(monitor);
}

namespace {

template <typename T>
using UdevPtr = std::unique_ptr<T, UdevUnref>;

std::map<std::string, std::string> PropertiesOf(udev_device* device) {
    std::map<std::string, std::string> properties;
    for (udev_list_entry* entry = udev_device_get_properties_list_entry(device); entry;
         entry = udev_list_entry_get_next(entry)) {
        const char* value = udev_list_entry_get_value(entry);
        // A missing value becomes an empty string, which Property then treats as absent.
        properties[udev_list_entry_get_name(entry)] = value ? value : "";
    }
    return properties;
}

std::optional<std::string> Property(const std::map<std::string, std::string>& properties,
                                    const char* name) {
    const auto found = properties.find(name);
    // An empty value counts as missing so that the fallbacks apply: an empty QP715_DESCRIPTION
    // gives way to ID_MODEL_FROM_DATABASE.
    if (found == properties.end() || found->second.empty()) {
        return std::nullopt;
    }
    return found->second;
}

// A tty counts only when a usb_device stands above it; ttys without one are left out of the list.
bool IsUsbTty(udev_device* device) {
    return udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device") != nullptr;
}

}  // namespace

DeviceInfo DeviceFromUdevProperties(const std::map<std::string, std::string>& properties) {
    DeviceInfo device;
    device.portName = Property(properties, "DEVNAME");
    device.description = Property(properties, "QP715_DESCRIPTION");
    if (!device.description) {
        device.description = Property(properties, "ID_MODEL_FROM_DATABASE");
    }
    if (!device.description) {
        device.description = Property(properties, "ID_MODEL");
    }
    device.friendlyName = Property(properties, "QP715_FRIENDLY_NAME");
    if (!device.friendlyName) {
        // The friendly name falls back to whichever description was found, and stays empty if none
        // was.
        device.friendlyName = device.description;
    }
    // An absent class is an empty optional, which compares unequal to "modem" and gives false.
    device.isModem = Property(properties, "QP715_CLASS") == "modem";
    return device;
}

std::vector<DeviceInfo> CUdevDeviceList::Devices() {
    std::vector<DeviceInfo> devices;
    // Each call makes its own context, and UdevPtr releases every object on return. Any failure
    // gives an empty list.
    UdevPtr<udev> context(udev_new());
    if (!context) {
        return devices;
    }
    UdevPtr<udev_enumerate> enumerate(udev_enumerate_new(context.get()));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "tty") < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0) {
        return devices;
    }
    for (udev_list_entry* entry = udev_enumerate_get_list_entry(enumerate.get()); entry;
         entry = udev_list_entry_get_next(entry)) {
        // An entry's name is the device's syspath; a device that cannot be opened is skipped.
        UdevPtr<udev_device> device(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        if (device && IsUsbTty(device.get())) {
            devices.push_back(DeviceFromUdevProperties(PropertiesOf(device.get())));
        }
    }
    return devices;
}

CUdevDeviceWatch::CUdevDeviceWatch(DeviceNotify notify, IDeviceList& devices)
    : m_notify(std::move(notify)), m_devices(devices) {}

CUdevDeviceWatch::~CUdevDeviceWatch() {
    // Only Start creates the thread. The stop is requested before the pipe is woken, so Run sees
    // it as soon as its poll returns.
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_wake.Wake();
        m_thread.join();
    }
}

bool CUdevDeviceWatch::Start() {
    m_udev.reset(udev_new());
    if (m_udev) {
        m_monitor.reset(udev_monitor_new_from_netlink(m_udev.get(), "udev"));
    }
    // On any failure no thread starts, and the destructor has nothing to join.
    if (!m_wake.Valid() || !m_monitor ||
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor.get(), "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_monitor.get()) < 0) {
        return false;
    }
    // The thread starts last, once the monitor is receiving, so Run never finds it missing.
    m_thread = std::jthread([this](std::stop_token stop) { Run(stop); });
    return true;
}

void CUdevDeviceWatch::Run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        pollfd fds[2] = {{udev_monitor_get_fd(m_monitor.get()), POLLIN, 0},
                         {m_wake.ReadFd(), POLLIN, 0}};
        // No time-out: only a udev event or the wake pipe ends the wait.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;  // a failing wait would only spin
        }
        // Only the destructor wakes the pipe, after requesting the stop, and the pipe is not
        // drained, so the loop condition ends the thread.
        if (fds[1].revents != 0) {
            continue;  // the stop request
        }
        UdevPtr<udev_device> device(udev_monitor_receive_device(m_monitor.get()));
        if (!device) {
            continue;
        }
        const DeviceInfo info = DeviceFromUdevProperties(PropertiesOf(device.get()));
        // Non-modem ttys, the AT port among them, are dropped here; an arrival finds the AT port
        // through discovery instead.
        if (!info.isModem) {
            continue;
        }
        // udev may give no action; an empty string matches neither branch.
        const std::string action =
            udev_device_get_action(device.get()) ? udev_device_get_action(device.get()) : "";
        if (action == "add") {
            // Each pause is spent polling m_wake, so the destructor's wake cuts the wait short.
            WaitForModemPort(m_devices, stop, [this](std::chrono::milliseconds pause) {
                pollfd wake{m_wake.ReadFd(), POLLIN, 0};
                ::poll(&wake, 1, static_cast<int>(pause.count()));
            });
            // The arrival is reported once the wait ends, whether or not the AT port was found,
            // with an empty name when DEVNAME is missing.
            m_notify(DBT_DEVICEARRIVAL, info.portName.value_or(""));
        } else if (action == "remove") {
            m_notify(DBT_DEVICEREMOVECOMPLETE, info.portName.value_or(""));
        }
    }
}
