#pragma once

#include <map>
#include <memory>
#include <string>
#include <thread>

#include "base/posix/WakePipe.h"
#include "modem/DeviceList.h"

struct udev;
struct udev_device;
struct udev_enumerate;
struct udev_monitor;

// Releases libudev's objects, for std::unique_ptr.
struct UdevUnref {
    void operator()(udev* context) const;
    void operator()(udev_device* device) const;
    void operator()(udev_enumerate* enumerate) const;
    void operator()(udev_monitor* monitor) const;
};

// What a tty device's udev properties tell discovery. The udev rule of the program
// (resources/udev/70-qp715-manager.rules) gives the module's interfaces the descriptions that
// discovery matches: QP715_DESCRIPTION, QP715_FRIENDLY_NAME and QP715_CLASS=modem. Other USB
// serial devices are described by the model name udev knows for them.
DeviceInfo DeviceFromUdevProperties(const std::map<std::string, std::string>& properties);

// The tty devices of USB devices, from udev.
class CUdevDeviceList : public IDeviceList {
  public:
    std::vector<DeviceInfo> Devices() override;
};

// Arrival and removal of modem-class tty devices, from udev's monitor on a thread of its own.
// The callback runs on that thread; the owner hands the notice on to the window's thread.
// udev may announce the modem device before the module's AT port: an arrival is passed on once
// discovery finds the AT port, or after a short bounded wait for it.
class CUdevDeviceWatch {
  public:
    CUdevDeviceWatch(DeviceNotify notify, IDeviceList& devices);
    ~CUdevDeviceWatch();
    CUdevDeviceWatch(const CUdevDeviceWatch&) = delete;
    CUdevDeviceWatch& operator=(const CUdevDeviceWatch&) = delete;

    // False when udev's monitor cannot be had; the program then runs without the watch.
    bool Start();

  private:
    void Run(std::stop_token stop);

    DeviceNotify m_notify;
    IDeviceList& m_devices;
    CWakePipe m_wake;
    std::unique_ptr<udev, UdevUnref> m_udev;
    std::unique_ptr<udev_monitor, UdevUnref> m_monitor;  // released before its context
    std::jthread m_thread;
};
