#include "ui/platform/PlatformServices.h"

#include <algorithm>
#include <cctype>

#include "dialup/DialUp.h"
#include "dialup/sim/SimulatedRas.h"
#include "modem/DialUpState.h"
#include "modem/ModemFinder.h"
#include "sim/devices/SimulatedDevices.h"
#include "stores/AppProfile.h"
#include "stores/ConnectionJournal.h"
#include "stores/UserFiles.h"
#include "stores/UserNotices.h"

#ifdef _WIN32
#include "dialup/ras/WinRas.h"
#include "modem/win32/SetupApiDeviceList.h"
#else
#include <QString>

#include "dialup/pppd/PppdRas.h"
#include "sim/SimulatorRegistry.h"
#include "sim/devices/RunningSimulatorDevices.h"
#endif

namespace {

// The name becomes a file name of the settings (a registry key on Windows) and the keyring's
// label: nothing that could lead elsewhere.
bool IsProfileName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name.front() == '.') {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '.';
    });
}

}  // namespace

CPlatformServices::CPlatformServices(std::string profile) : m_profileName(std::move(profile)) {}

CPlatformServices::~CPlatformServices() {
    // The dial-up service first: a hang-up waits for the release of its port, and a dial under
    // way reports from its own thread.
    if (m_rasInstalled) {
        FinishHangUps();
    }
    m_ras.reset();
    if (m_rasInstalled) {
        InstallRasApi(nullptr);
    }
    g_pNotifyWnd = nullptr;
    m_watch.reset();
    if (m_simulator) {
        m_simulator->Stop();  // before the simulated devices it reports to
    }
    m_devices.reset();
    if (m_profileInstalled) {
        InstallAppProfile(nullptr, nullptr);
    }
    SetUserNoticeListener(nullptr);  // the keyring's thread, which raises notices, has ended
}

CPlatformServices::SetUpResult CPlatformServices::SetUp(const ServiceOptions& options,
                                                        CMessageLoop& loop, std::string* error) {
    if (!IsProfileName(m_profileName)) {
        *error =
            "a profile name is 1 to 128 letters, digits, '-', '_' and '.', not starting with '.'";
        return SetUpResult::BadArgument;
    }
#ifdef _WIN32
    m_profile.emplace(m_profileName);
#else
    m_profile.emplace(QString::fromStdString(m_profileName));
#endif
    m_vault.emplace(m_profileName);
    m_profileInstalled = InstallAppProfile(&*m_profile, &*m_vault);
    if (!m_profileInstalled) {
        *error = "another settings profile is in use in this process";
        return SetUpResult::Failed;
    }
    SetUserNoticeListener([&loop](UserNotice notice) {
        loop.PostMessage({WM_USER_NOTICE, static_cast<int>(notice), 0, std::nullopt});
    });
    // Connections of a run that was killed or lost its power get their records now.
    RecoverConnectionJournals();
    const DeviceNotify notify = [&loop](DeviceEvent event, const std::string& port) {
        loop.PostDeviceChange(event, port);
    };
    sim::Scenario scenario;
#ifndef _WIN32
    // els62-sim serves pseudo-terminals: a running one is looked for on Linux only.
    const auto running = options.simulate && options.scenario.empty()
                             ? sim::RunningSimulators()
                             : std::vector<sim::RunningSimulator>{};
    if (!running.empty() ||
        (options.simulate && options.scenario.empty() && options.waitForSimulator)) {
        // Its scenario also tells the simulated dial-up what to do.
        if (!running.empty() && !running.front().scenario.empty()) {
            if (auto loaded = sim::LoadScenarioFile(running.front().scenario); loaded.scenario) {
                scenario = *loaded.scenario;
            }
        }
        auto devices = std::make_unique<CRunningSimulatorDevices>(notify);
        devices->StartWatch();  // without it the program runs, only without notices
        m_devices = std::move(devices);
        m_runningSimulatorPort = running.empty() ? std::string() : running.front().atPort;
    } else
#endif
        if (options.simulate) {
        if (!options.scenario.empty()) {
            const sim::ScenarioResult loaded = sim::LoadScenarioFile(options.scenario);
            if (!loaded.scenario) {
                *error = options.scenario + ": " + loaded.error;
                return SetUpResult::BadArgument;
            }
            scenario = *loaded.scenario;
        }
        m_simulator = std::make_unique<sim::CEls62Simulator>(scenario);
        std::string reason;
        if (!m_simulator->Start(&reason)) {
            *error = "cannot start the simulator: " + reason;
            return SetUpResult::Failed;
        }
        auto devices = std::make_unique<CSimulatedDevices>(notify);
        devices->Plug(*m_simulator);
        m_devices = std::move(devices);
    } else {
#ifdef _WIN32
        m_devices = std::make_unique<CSetupApiDeviceList>();
#else
        m_devices = std::make_unique<CUdevDeviceList>();
#endif
        m_watch = std::make_unique<CPlatformDeviceWatch>(notify, *m_devices);
        if (!m_watch->Start()) {
            m_watch.reset();  // no device notices: discovery still works
        }
    }
    // The dial-up device named in the entry is found among the devices, unless given.
    const auto dataPortOf = [this, dataPort = options.dataPort](const std::string& deviceName) {
        return dataPort.empty() ? FindPortOfModemDevice(*m_devices, deviceName) : dataPort;
    };
    if (options.simulate && !options.pppdWithSimulator) {
        m_ras = std::make_unique<CSimulatedRas>(scenario, dataPortOf);
    } else {
#ifdef _WIN32
        m_ras = std::make_unique<CWinRas>();  // RAS finds the device by the entry's name itself
#else
        m_ras = std::make_unique<CPppdRas>(UserConfigDirectory(), dataPortOf);
#endif
    }
    m_rasInstalled = InstallRasApi(m_ras.get());
    if (!m_rasInstalled) {
        *error = "another dial-up service runs in this process";
        return SetUpResult::Failed;
    }
    return SetUpResult::Ok;
}

int CPlatformServices::ExitStatus(SetUpResult result) {
    switch (result) {
        case SetUpResult::Ok:
            return 0;
        case SetUpResult::BadArgument:
            return 2;
        case SetUpResult::Failed:
            break;
    }
    return 1;
}
