#pragma once

#include <optional>
#include <string>
#include <vector>

// What qp715-manager was asked to do.
struct ManagerOptions {
    bool simulate = false;
    std::string scenario;  // with simulate; empty: the simulator's default
    std::string profile = "qp715-manager";
    bool help = false;
    bool version = false;
};

struct ManagerParse {
    std::optional<ManagerOptions> options;
    std::string error;  // one line for the user when options is empty
};

ManagerParse ParseManagerOptions(const std::vector<std::string>& arguments);

extern const char* const kManagerHelp;
