#pragma once

#include <optional>
#include <string>
#include <vector>

// What qp715-manager was asked to do.
struct ManagerOptions {
    bool simulate = false;
    std::string scenario;  // with simulate; empty: the simulator's default
    std::string profile = "qp715-manager";
    // As the desktop starts it: out of view in the tray, waiting for the modem when there is none.
    bool background = false;
    bool help = false;
    bool version = false;
};

struct ManagerParse {
    std::optional<ManagerOptions> options;
    std::string error;  // one line for the user when options is empty
};

ManagerParse ParseManagerOptions(const std::vector<std::string>& arguments);

// The options of the program as the desktop starts it for these options' profile.
std::vector<std::string> DesktopStartArguments(const ManagerOptions& options);

extern const char* const kManagerHelp;
