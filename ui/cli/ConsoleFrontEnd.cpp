#include "ui/cli/ConsoleFrontEnd.h"

#include <chrono>

#include "dialup/DialUp.h"
#include "dialup/DialUpState.h"
#include "dialup/pppd/PppdRas.h"
#include "dialup/sim/SimulatedRas.h"
#include "modem/ModemEvents.h"
#include "stores/AppProfile.h"
#include "stores/DataDirectory.h"
#include "ui/cli/EventLine.h"

namespace {

constexpr std::chrono::milliseconds kSlice{100};

}  // namespace

CConsoleFrontEnd::CConsoleFrontEnd(CliOptions options, std::ostream& out, std::ostream& err)
    : m_options(std::move(options)),
      m_out(out),
      m_err(err),
      m_profile(QString::fromStdString(m_options.profile)),
      m_vault(m_options.profile) {
    InstallAppProfile(&m_profile, &m_vault);
    InstallErrorBox([this](const std::string& text) { m_err << "qp715-cli: " << text << "\n"; });
}

CConsoleFrontEnd::~CConsoleFrontEnd() {
    CloseModem();
    InstallRasApi(nullptr);
    InstallErrorBox(nullptr);
    InstallAppProfile(nullptr, nullptr);
}

int CConsoleFrontEnd::Run(const std::function<bool()>& interrupted) {
    if (m_options.simulate) {
        sim::ScenarioResult scenario{sim::Scenario{}, {}};
        if (!m_options.scenario.empty()) {
            scenario = sim::LoadScenarioFile(m_options.scenario);
        }
        if (!scenario.scenario) {
            m_err << "qp715-cli: " << m_options.scenario << ": " << scenario.error << "\n";
            return 2;
        }
        m_simulator = std::make_unique<sim::CEls62Simulator>(*scenario.scenario);
        std::string error;
        if (!m_simulator->Start(&error)) {
            m_err << "qp715-cli: cannot start the simulator: " << error << "\n";
            return 1;
        }
        m_port = m_simulator->AtPortPath();
        m_ras = std::make_unique<CSimulatedRas>(
            *scenario.scenario, [this](const std::string&) { return m_simulator->DataPortPath(); });
    } else {
        m_port = m_options.port;
        m_ras = std::make_unique<CPppdRas>(
            UserConfigDirectory(), [this](const std::string&) { return m_options.dataPort; });
    }
    InstallRasApi(m_ras.get());
    if (m_port.empty()) {
        m_err << "qp715-cli: no modem port given (use --port PATH or --simulate)\n";
        return 2;
    }
    if (!OpenModem({})) {
        m_err << "qp715-cli: cannot open the modem port " << m_port << "\n";
        return 1;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(m_options.seconds);
    while (!interrupted() && m_exitStatus == 0 &&
           (m_options.seconds < 0 || std::chrono::steady_clock::now() < deadline)) {
        m_loop.RunFor([this](const WindowMessage& message) { OnMessage(message); }, kSlice);
        if (TakePasswordNotProtectedNotice()) {
            m_err << "qp715-cli: no keyring answered; the APN password is kept for this run only\n";
        }
    }
    HangUpAtExit();
    CloseModem();
    return m_exitStatus;
}

void CConsoleFrontEnd::HangUpAtExit() {
    if (!m_pModem || !g_bRasConnected) {
        return;
    }
    m_pModem->HangUp();
    // Print what the hang-up posts before the modem goes.
    m_loop.RunFor([this](const WindowMessage& message) { OnMessage(message); }, kSlice);
}

bool CConsoleFrontEnd::OpenModem(const std::string& pin) {
    m_pModem = std::make_unique<CEHSxModem>(m_port, MakeSerialPort());
    m_pModem->m_strSimPin = pin;
    return m_pModem->Start(&m_loop);
}

void CConsoleFrontEnd::CloseModem() {
    if (m_pModem) {
        m_pModem->Stop();
        m_pModem.reset();
    }
}

void CConsoleFrontEnd::OnMessage(const WindowMessage& message) {
    m_out << FormatEventLine(message) << std::endl;
    if (message.message == WM_MODEM_EVENT) {
        OnModemEvent(message);
    }
}

void CConsoleFrontEnd::OnModemEvent(const WindowMessage& message) {
    if (message.code == MODEM_EVENT_USER_NAME) {
        m_userName = message.text.value_or("");
    } else if (message.code == MODEM_EVENT_PASSWORD && m_options.connect && !g_bRasConnected &&
               !g_bRasDialing) {
        m_pModem->Connect(kPhonebookEntryName, m_userName, message.text.value_or(""));
    } else if (message.code == MODEM_EVENT_NO_SIM) {
        m_exitStatus = 3;
    } else if (message.code == MODEM_EVENT_PIN_REQUIRED) {
        if (m_options.pin.empty() || m_bPinUsed) {
            m_err << "qp715-cli: the SIM needs "
                  << (m_bPinUsed ? "its PIN; the PIN given was refused" : "a PIN (use --pin)")
                  << "\n";
            return;
        }
        // As the window does: a new modem object whose start sends the PIN.
        m_bPinUsed = true;
        CloseModem();
        if (!OpenModem(m_options.pin)) {
            m_err << "qp715-cli: cannot open the modem port " << m_port << "\n";
            m_exitStatus = 1;
        }
    }
}
