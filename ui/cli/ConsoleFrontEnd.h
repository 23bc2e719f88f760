#pragma once

#include <functional>
#include <memory>
#include <ostream>

#include "dialup/RasApi.h"
#include "modem/DeviceList.h"
#include "modem/EHSxModem.h"
#include "modem/udev/UdevDeviceList.h"
#include "sim/Els62Simulator.h"
#include "stores/qt/QtProfile.h"
#include "stores/secret/SecretServiceVault.h"
#include "ui/MessageLoop.h"
#include "ui/cli/CliOptions.h"

// The console's stand-in for the window: it finds the modem (or takes the port it is given),
// owns the modem object and the dial-up service, runs the message loop on the main thread and
// prints each message as one line.
class CConsoleFrontEnd {
  public:
    CConsoleFrontEnd(CliOptions options, std::ostream& out, std::ostream& err);
    ~CConsoleFrontEnd();

    // Runs until the time is up, interrupted() says so, or the modem ends the run.
    // Returns the exit status.
    int Run(const std::function<bool()>& interrupted);

  private:
    // Sets up the device list, the device watch and the dial-up service; false on failure.
    bool SetUp();
    // Finds (or takes the given port) and starts a new modem object; false when there is none
    // or its port cannot be opened.
    bool OpenModem(const std::string& pin);
    // Hangs up a connection that is up, then stops and deletes the modem object.
    void CloseModem();
    void OnMessage(const WindowMessage& message);
    void OnModemEvent(const WindowMessage& message);
    void OnDeviceChange(unsigned event);

    CliOptions m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    CQtProfile m_profile;
    CSecretServiceVault m_vault;
    CMessageLoop m_loop;
    std::unique_ptr<sim::CEls62Simulator> m_simulator;
    std::unique_ptr<IDeviceList> m_devices;
    std::unique_ptr<CUdevDeviceWatch> m_watch;
    std::unique_ptr<IRasApi> m_ras;
    std::unique_ptr<CEHSxModem> m_pModem;
    std::string m_userName;
    bool m_bPinUsed = false;
    int m_exitStatus = 0;
};
