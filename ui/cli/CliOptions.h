#pragma once

#include <optional>
#include <string>
#include <vector>

// What qp715-cli was asked to do.
struct CliOptions {
    std::string port;      // empty: find the modem
    std::string dataPort;  // the modem's data port for the dial; empty: find it
    bool simulate = false;
    std::string scenario;            // with simulate; empty: the simulator's default
    bool pppdWithSimulator = false;  // --dialer=pppd: dial the simulator through pppd
    std::string pin;                 // --pin: on the command line, readable by every user
    std::string pinFile;             // --pin-file: a file, or "-" for standard input
    int seconds = -1;                // -1: until interrupted
    bool connect = false;
    std::string profile = "qp715-manager";
    bool help = false;
    bool version = false;
};

struct CliParse {
    std::optional<CliOptions> options;
    std::string error;  // one line for the user when options is empty
};

CliParse ParseCliOptions(const std::vector<std::string>& arguments);

extern const char* const kCliHelp;
