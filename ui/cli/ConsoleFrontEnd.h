#pragma once

#include <functional>
#include <memory>
#include <ostream>

#include "dialup/RasApi.h"
#include "modem/EHSxModem.h"
#include "sim/Els62Simulator.h"
#include "stores/qt/QtProfile.h"
#include "stores/secret/SecretServiceVault.h"
#include "ui/MessageLoop.h"
#include "ui/cli/CliOptions.h"

// The console's stand-in for the window: it owns the modem object and the dial-up service,
// runs the message loop on the main thread and prints each message as one line.
class CConsoleFrontEnd {
  public:
    CConsoleFrontEnd(CliOptions options, std::ostream& out, std::ostream& err);
    ~CConsoleFrontEnd();

    // Runs until the time is up, interrupted() says so, or the modem ends the run.
    // Returns the exit status.
    int Run(const std::function<bool()>& interrupted);

  private:
    bool OpenModem(const std::string& pin);
    void CloseModem();
    void OnMessage(const WindowMessage& message);
    void OnModemEvent(const WindowMessage& message);
    // Hangs up a connection that is up and lets its end be printed.
    void HangUpAtExit();

    CliOptions m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    CQtProfile m_profile;
    CSecretServiceVault m_vault;
    CMessageLoop m_loop;
    std::unique_ptr<sim::CEls62Simulator> m_simulator;
    std::unique_ptr<IRasApi> m_ras;
    std::string m_port;
    std::unique_ptr<CEHSxModem> m_pModem;
    std::string m_userName;
    bool m_bPinUsed = false;
    int m_exitStatus = 0;
};
