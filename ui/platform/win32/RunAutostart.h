#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/DesktopStart.h"

// Starting with the desktop on Windows: the value "QP-715 Manager" under the current user's
// HKCU\Software\Microsoft\Windows\CurrentVersion\Run, which Windows starts at logon. Task
// Manager's Startup tab switches such a value off under ...\Explorer\StartupApproved\Run
// without removing it: that counts as off, and turning the program's box on clears it.
class CRunAutostart : public IDesktopStart {
  public:
    static constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    static constexpr const wchar_t* kApprovedKey =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
    static constexpr const wchar_t* kValueName = L"QP-715 Manager";

    // The program at that path (UTF-8) with those arguments (plain words, as the options are).
    CRunAutostart(std::string program, std::vector<std::string> arguments);

    // The value's command line: the program's path in quotes, then the arguments.
    const std::wstring& CommandLine() const { return m_commandLine; }

    bool IsOn() override;
    std::optional<std::string> Set(bool on) override;

  private:
    std::wstring m_commandLine;  // empty when the program's path is not known
};

// The running program's own file; empty when it cannot be had.
std::string RunningProgramPath();
