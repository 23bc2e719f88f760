#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "dialup/DialUp.h"
#include "dialup/sim/SimulatedRas.h"
#include "modem/EHSxModem.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/SimulatorFixture.h"
#include "tests/support/TestProfile.h"
#include "ui/MessageLoop.h"

// The modem dialogue end to end: the simulator on a real pty, a CEHSxModem with its threads, a
// fresh settings profile, and the test's thread as the window that handles every event.
class CDialogueHarness {
  public:
    explicit CDialogueHarness(const std::string& scenario)
        : simulator(StartSimulator(scenario)),
          ras(simulator->GetScenario(),
              [this](const std::string&) { return simulator->DataPortPath(); }) {
        InstallRasApi(&ras);
        InstallErrorBox([this](const std::string& text) { errors.push_back(text); });
        // Each command the module receives wakes the window, so that conditions on the module's
        // side are checked as they change.
        simulator->SetCommandObserver([this] { window.PostMessage({WM_APP, 0, 0, {}}); });
    }
    ~CDialogueHarness() {
        simulator->SetCommandObserver(nullptr);
        StopModem();
        InstallErrorBox(nullptr);
        InstallRasApi(nullptr);
    }

    bool StartModem(const std::string& pin = {}) {
        StopModem();
        modem = std::make_unique<CEHSxModem>(simulator->AtPortPath(), MakeSerialPort());
        modem->m_strSimPin = pin;
        modem->m_pingTrialLimit = pingTrialLimit;
        modem->m_commandLimit = commandLimit;
        return modem->Start(&window);
    }
    void StopModem() {
        if (modem) {
            modem->Stop();
            modem.reset();
        }
    }

    // A generous bound for what is waited for: the suite runs on a loaded machine, and under
    // Wine. Passing tests never wait for it.
    static constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(60);

    // Handles events as the window would until the condition holds or the time is up.
    bool RunUntil(const std::function<bool()>& condition,
                  std::chrono::milliseconds timeout = kPatience) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (!window.RunOne([this](const WindowMessage& m) { Record(m); }, deadline)) {
                return condition();
            }
        }
        return true;
    }
    bool RunUntilEvent(const std::string& event, std::chrono::milliseconds timeout = kPatience) {
        return RunUntil([&] { return HasEvent(event); }, timeout);
    }
    // Handles events for a while, for checks that something does not happen.
    void RunFor(std::chrono::milliseconds duration) {
        RunUntil([] { return false; }, duration);
    }

    // Handles events until the module has received the command line count times.
    bool RunUntilCommand(const std::string& command, int count = 1,
                         std::chrono::milliseconds timeout = kPatience) {
        return RunUntil(
            [&] {
                const auto commands = simulator->Commands();
                return std::count(commands.begin(), commands.end(), command) >= count;
            },
            timeout);
    }

    bool HasEvent(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    // The commands the module received that start with the prefix.
    std::vector<std::string> CommandsStartingWith(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& command : simulator->Commands()) {
            if (command.rfind(prefix, 0) == 0) {
                found.push_back(command);
            }
        }
        return found;
    }

    CTestProfile profile;
    std::unique_ptr<sim::CEls62Simulator> simulator;
    CSimulatedRas ras;
    std::vector<std::string> errors;  // the error boxes the user would see
    CMessageLoop window;
    std::unique_ptr<CEHSxModem> modem;
    std::vector<std::string> events;
    std::chrono::milliseconds pingTrialLimit = CEHSxModem::kPingTrialLimit;
    std::chrono::milliseconds commandLimit = CEHSxModem::kCommandLimit;

  private:
    void Record(const WindowMessage& message) {
        if (message.message == WM_APP) {
            return;  // a command reached the module
        }
        if (message.message == WM_MODEM_EVENT && message.code == MODEM_EVENT_STATISTICS) {
            const auto figures = StatisticsTexts(message.statistics);
            events.insert(events.end(), figures.begin(), figures.end());
        } else if (message.message == WM_MODEM_EVENT) {
            events.push_back(EventText(message.code, message.value, message.text));
        } else {
            events.push_back("WM_RASDIAL_EVENT " + std::to_string(message.code) + " " +
                             std::to_string(message.value));
        }
    }
};
