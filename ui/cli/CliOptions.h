#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

// How qp715-cli prints what it learns: lines for a person, JSON for a program, or the events by
// their names as earlier versions printed them.
enum class CliForm { Readable, Json, Events };

// How long "qp715-cli status" waits for the modem's report when --seconds does not say.
inline constexpr int kStatusSeconds = 20;

// What qp715-cli was asked to do.
struct CliOptions {
    bool status = false;  // one report of the modem's state, then the end
    CliForm form = CliForm::Readable;
    std::string port;      // empty: find the modem
    std::string dataPort;  // the modem's data port for the dial; empty: find it
    bool simulate = false;
    std::string scenario;            // with simulate; empty: the simulator's default
    bool pppdWithSimulator = false;  // --dialer=pppd: dial the simulator through pppd
    std::string pin;                 // --pin: on the command line, readable by every user
    std::string pinFile;             // --pin-file: a file, or "-" for standard input
    int seconds = -1;                // -1: until interrupted (status: kStatusSeconds at most)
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

// The program's start on any platform: the options to run with (the PIN read from --pin-file;
// a warning on err for a PIN on the command line), or, when there is nothing to run (a bad
// argument or PIN file told on err, the help or the version written to out), the exit status.
std::variant<CliOptions, int> StartCli(const std::vector<std::string>& arguments, std::ostream& out,
                                       std::ostream& err);

extern const char* const kCliHelp;
