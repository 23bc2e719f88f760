#pragma once

#ifndef _WIN32
#include <stdlib.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/Utf16.h"
#include "stores/TrafficHistory.h"
#include "stores/UserFiles.h"
#include "tests/support/FakeView.h"
#include "tests/support/Files.h"
#include "ui/MyUmbrixDlg.h"
#include "ui/platform/PlatformServices.h"

// The window on the simulator: the real modem object, discovery, simulated devices and dial-up
// service, settings with the keyring; only the toolkit is a fake view. Timers are fired by the
// caller when it wants them, never waited for. Tests and benchmarks drive it alike.
class CWindowOnSimulator {
  public:
    CWindowOnSimulator(const std::string& scenario, const std::string& profile)
        : m_folder(MakeFolder()), m_services(profile) {
        std::ofstream(m_folder / "scenario") << scenario;
        setUp = m_services.SetUp({true, PathToUtf8(m_folder / "scenario"), {}}, loop, &setUpError);
        dlg = std::make_unique<CMyUmbrixDlg>(view, view, loop, m_services.Devices(), view, view);
        // A History file of this window's own: in its own folder; on Windows, where the folder is
        // the user's, a fresh one (the tests of a program run one after the other there).
#ifdef _WIN32
        RemoveUsersHistory();
#else
        ::setenv("XDG_DATA_HOME", m_folder.c_str(), 1);
#endif
        FreeTrafficHistory();
        // Each command the module receives wakes the window's loop, so that conditions on the
        // module's side are checked as they change.
        if (Simulator() != nullptr) {
            Simulator()->SetCommandObserver([this] { loop.PostMessage({WM_APP, 0, 0, {}}); });
        }
    }
    ~CWindowOnSimulator() {
        if (Simulator() != nullptr) {
            Simulator()->SetCommandObserver(nullptr);
        }
        dlg.reset();
        FreeTrafficHistory();
#ifdef _WIN32
        RemoveUsersHistory();
#endif
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    CWindowOnSimulator(const CWindowOnSimulator&) = delete;
    CWindowOnSimulator& operator=(const CWindowOnSimulator&) = delete;

    sim::CEls62Simulator* Simulator() {
        return m_services.Simulator();
    }

    // Handles the window's messages until the condition holds; false after a generous bound.
    bool RunUntil(const std::function<bool()>& condition,
                  std::chrono::seconds bound = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!condition()) {
            if (!loop.RunOne([&](const WindowMessage& m) { dlg->OnMessage(m); }, deadline)) {
                return condition();
            }
        }
        return true;
    }
    bool RunUntilState(int state) {
        return RunUntil([&] { return dlg->m_nConnectState == state; });
    }
    bool RunUntilApn() {
        return RunUntil([&] { return dlg->m_bApnReady; });
    }
    // Pulls the simulated stick out before there is a window to take the removal notice (which
    // is taken here); false when the notice does not come.
    bool UnplugBeforeStart() {
        Simulator()->Unplug(true);
        bool removed = false;
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!removed && loop.RunOne(
                               [&](const WindowMessage& m) {
                                   removed = m.message == WM_DEVICECHANGE &&
                                             m.code == static_cast<int>(DBT_DEVICEREMOVECOMPLETE);
                               },
                               bound)) {
        }
        return removed;
    }
    // The timer's expiry, as the view would deliver it; false when the timer does not run.
    bool Fire(int timer) {
        if (!view.TimerRuns(timer)) {
            return false;
        }
        dlg->OnTimer(timer);
        return true;
    }
    std::size_t Records() {
        return GetTrafficHistory().Records().size();
    }
    int CommandCount(const std::string& command) {
        const auto commands = Simulator()->Commands();
        return static_cast<int>(std::count(commands.begin(), commands.end(), command));
    }

  private:
    static std::filesystem::path MakeFolder() {
#ifdef _WIN32
        static int counter = 0;
        const auto folder =
            std::filesystem::temp_directory_path() /
            ("qp715-window-" + std::to_string(ProcessId()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        return folder;
#else
        std::string folder = (std::filesystem::temp_directory_path() / "qp715-window-XXXXXX");
        if (::mkdtemp(folder.data()) == nullptr) {
            throw std::runtime_error("no temporary folder for the window's files");
        }
        return folder;
#endif
    }
#ifdef _WIN32
    static void RemoveUsersHistory() {
        std::error_code error;
        std::filesystem::remove(UserDataDirectory() / "History", error);
    }
#endif

    std::filesystem::path m_folder;

  public:
    CMessageLoop loop;
    CPlatformServices m_services;
    CPlatformServices::SetUpResult setUp = CPlatformServices::SetUpResult::Failed;
    std::string setUpError;
    CFakeView view;
    std::unique_ptr<CMyUmbrixDlg> dlg;
};
