#include "ui/cli/ConsoleFrontEnd.h"

#include <chrono>

#include "dialup/DialUp.h"
#include "dialup/DialUpState.h"
#include "dialup/pppd/PppdRas.h"
#include "dialup/sim/SimulatedRas.h"
#include "modem/ModemEvents.h"
#include "modem/ModemFinder.h"
#include "modem/sim/SimulatedDevices.h"
#include "stores/AppProfile.h"
#include "stores/UserFiles.h"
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
    m_watch.reset();
    if (m_simulator) {
        m_simulator->Stop();  // before the simulated devices it reports to
    }
}

bool CConsoleFrontEnd::SetUp() {
    const auto notify = [this](DeviceEvent event) { m_loop.PostDeviceChange(event); };
    sim::Scenario scenario;
    if (m_options.simulate) {
        if (!m_options.scenario.empty()) {
            const sim::ScenarioResult loaded = sim::LoadScenarioFile(m_options.scenario);
            if (!loaded.scenario) {
                m_err << "qp715-cli: " << m_options.scenario << ": " << loaded.error << "\n";
                m_exitStatus = 2;
                return false;
            }
            scenario = *loaded.scenario;
        }
        m_simulator = std::make_unique<sim::CEls62Simulator>(scenario);
        std::string error;
        if (!m_simulator->Start(&error)) {
            m_err << "qp715-cli: cannot start the simulator: " << error << "\n";
            m_exitStatus = 1;
            return false;
        }
        auto devices = std::make_unique<CSimulatedDevices>(notify);
        devices->Plug(*m_simulator);
        m_devices = std::move(devices);
    } else {
        m_devices = std::make_unique<CUdevDeviceList>();
        m_watch = std::make_unique<CUdevDeviceWatch>(notify);
        if (!m_watch->Start()) {
            m_watch.reset();  // no udev monitor: no notices, discovery still works
        }
    }
    // The dial-up device named in the entry is found among the devices, unless given.
    const auto dataPortOf = [this](const std::string& deviceName) {
        return m_options.dataPort.empty() ? FindPortOfModemDevice(*m_devices, deviceName)
                                          : m_options.dataPort;
    };
    if (m_options.simulate) {
        m_ras = std::make_unique<CSimulatedRas>(scenario, dataPortOf);
    } else {
        m_ras = std::make_unique<CPppdRas>(UserConfigDirectory(), dataPortOf);
    }
    InstallRasApi(m_ras.get());
    return true;
}

int CConsoleFrontEnd::Run(const std::function<bool()>& interrupted) {
    if (!SetUp()) {
        return m_exitStatus;
    }
    if (!OpenModem({})) {
        if (!m_pModem) {
            m_err << "qp715-cli: No Modem Found!!\n";
        }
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
    CloseModem();
    // Print what the close posted (the end of a connection).
    m_loop.RunFor([this](const WindowMessage& message) { OnMessage(message); }, kSlice);
    return m_exitStatus;
}

bool CConsoleFrontEnd::OpenModem(const std::string& pin) {
    if (m_options.port.empty()) {
        CModemFinder finder(*m_devices);
        m_pModem = finder.FindModem();
        if (!m_pModem) {
            return false;
        }
    } else {
        m_pModem = std::make_unique<CEHSxModem>(m_options.port, MakeSerialPort());
    }
    m_pModem->m_strSimPin = pin;
    if (!m_pModem->Start(&m_loop)) {
        m_err << "qp715-cli: cannot open the modem port " << m_pModem->GetPortName() << "\n";
        return false;
    }
    return true;
}

void CConsoleFrontEnd::CloseModem() {
    if (m_pModem) {
        if (g_bRasConnected) {
            m_pModem->HangUp();
        }
        m_pModem->Stop();
        m_pModem.reset();
    }
}

void CConsoleFrontEnd::OnMessage(const WindowMessage& message) {
    m_out << FormatEventLine(message) << std::endl;
    if (message.message == WM_MODEM_EVENT) {
        OnModemEvent(message);
    } else if (message.message == WM_DEVICECHANGE) {
        OnDeviceChange(static_cast<unsigned>(message.code));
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
            m_exitStatus = 1;
        }
    }
}

void CConsoleFrontEnd::OnDeviceChange(unsigned event) {
    if (event == DBT_DEVICEREMOVECOMPLETE && m_pModem) {
        // The modem went: its object goes too, and a new one is made when it comes back.
        CloseModem();
    } else if (event == DBT_DEVICEARRIVAL && !m_pModem && m_options.port.empty()) {
        OpenModem(m_options.pin);
    }
}
