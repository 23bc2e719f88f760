#pragma once

#include <memory>
#include <optional>
#include <string>

#include "dialup/RasApi.h"
#include "modem/DeviceList.h"
#include "sim/Els62Simulator.h"
#include "ui/MessageLoop.h"
#ifdef _WIN32
#include "modem/win32/DeviceWatch.h"
#include "stores/win32/DpapiVault.h"
#include "stores/win32/RegistryProfile.h"
using CPlatformProfile = CRegistryProfile;
using CPlatformVault = CDpapiVault;
using CPlatformDeviceWatch = CWin32DeviceWatch;
#else
#include "modem/udev/UdevDeviceList.h"
#include "stores/qt/QtProfile.h"
#include "stores/secret/SecretServiceVault.h"
using CPlatformProfile = CQtProfile;
using CPlatformVault = CSecretServiceVault;
using CPlatformDeviceWatch = CUdevDeviceWatch;
#endif

// What a front end asks of the machine.
struct ServiceOptions {
    // The module simulator as the device: an els62-sim that runs for this user when there is
    // one and no scenario is given (Linux), else one in this process.
    bool simulate = false;
    std::string scenario;            // with simulate; empty: the simulator's defaults
    std::string dataPort;            // the dial-up port; empty: the port of the modem device found
    bool pppdWithSimulator = false;  // with simulate: pppd dials the simulator's data port
};

// The machine as the front ends use it. On Linux: the settings with the keyring, the devices
// (udev, or the simulator plugged in as a device) with their arrival and removal notices, and
// the dial-up service (pppd, or the simulator's data port). On Windows: the registry with the
// password under the user's data protection, SetupAPI's devices with the system's device
// notices, and RAS; the simulator runs in the process there. Every notice goes to the window's
// message loop.
//
// Set up in one place and taken down in one order: the owner closes its modem object first;
// then the dial-up service stops its threads, the device notices stop and the simulator ends,
// all before the message loop they report to goes away.
class CPlatformServices {
  public:
    // The settings of this profile become the process's settings at the set-up.
    explicit CPlatformServices(std::string profile);
    ~CPlatformServices();
    CPlatformServices(const CPlatformServices&) = delete;
    CPlatformServices& operator=(const CPlatformServices&) = delete;

    // BadArgument: a profile name that is no plain file name, or a scenario that cannot be read.
    enum class SetUpResult { Ok, BadArgument, Failed };
    // Anything but Ok comes with one line for the user in *error.
    SetUpResult SetUp(const ServiceOptions& options, CMessageLoop& loop, std::string* error);
    // The exit status of a program whose set-up gave this result.
    static int ExitStatus(SetUpResult result);

    IDeviceList& Devices() { return *m_devices; }
    // The simulator in this process; null with a running els62-sim or real devices.
    sim::CEls62Simulator* Simulator() { return m_simulator.get(); }
    // The AT port of the running els62-sim in use; empty when none is.
    const std::string& RunningSimulatorPort() const { return m_runningSimulatorPort; }

  private:
    std::string m_profileName;
    // Made once the name has been checked: it becomes a file name (a registry key on Windows).
    std::optional<CPlatformProfile> m_profile;
    std::optional<CPlatformVault> m_vault;
    bool m_profileInstalled = false;  // m_profile is the process's settings store
    std::unique_ptr<sim::CEls62Simulator> m_simulator;
    std::unique_ptr<IDeviceList> m_devices;
    std::unique_ptr<CPlatformDeviceWatch> m_watch;
    std::string m_runningSimulatorPort;
    std::unique_ptr<IRasApi> m_ras;
    bool m_rasInstalled = false;  // m_ras is the process's dial-up service
};
