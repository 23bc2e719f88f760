#pragma once

#include <functional>
#include <map>
#include <string>
#include <thread>

#include "modem/DeviceList.h"
#include "modem/posix/UniqueFd.h"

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
class CUdevDeviceWatch {
  public:
    explicit CUdevDeviceWatch(std::function<void(DeviceEvent)> notify);
    ~CUdevDeviceWatch();
    CUdevDeviceWatch(const CUdevDeviceWatch&) = delete;
    CUdevDeviceWatch& operator=(const CUdevDeviceWatch&) = delete;

    // False when udev's monitor cannot be had; the program then runs without the watch.
    bool Start();

  private:
    void Run(std::stop_token stop);

    std::function<void(DeviceEvent)> m_notify;
    CUniqueFd m_wakeRead;
    CUniqueFd m_wakeWrite;
    struct udev* m_udev = nullptr;
    struct udev_monitor* m_monitor = nullptr;
    std::jthread m_thread;
};
