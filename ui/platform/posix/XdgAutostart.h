#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ui/DesktopStart.h"

// Starting with the desktop on Linux: an XDG autostart entry, qp715-manager.desktop in the
// user's autostart folder ($XDG_CONFIG_HOME/autostart, by default ~/.config/autostart), which
// the session starts at login. The entry starts this program with the arguments given.
class CXdgAutostart : public IDesktopStart {
  public:
    // The entry's file; empty when the user has no configuration folder.
    static std::filesystem::path EntryPath();
    // The entry for the program at that path with those arguments; nothing when the path cannot
    // stand in an entry (a line break, or bytes that are not UTF-8).
    static std::optional<std::string> EntryText(const std::string& program,
                                                const std::vector<std::string>& arguments);

    CXdgAutostart(std::string program, std::vector<std::string> arguments)
        : m_program(std::move(program)), m_arguments(std::move(arguments)) {}

    bool IsOn() override;
    std::optional<std::string> Set(bool on) override;

  private:
    std::string m_program;
    std::vector<std::string> m_arguments;
};

// The running program's own file (/proc/self/exe); empty when it cannot be read.
std::string RunningProgramPath();
