/*
 * Parses the command-line tool's arguments into CliOptions and prepares them for a run.
 * ParseCliOptions walks the arguments once, setting flags and filling string fields through a
 * table of valued options, then checks the combinations and converts --seconds, returning either
 * options or an error text. StartCli prints that error with exit status 2, answers help and
 * version with status 0, and otherwise reads a PIN file into the PIN or warns about a PIN on the
 * command line.
 */
#include "ui/cli/CliOptions.h"

#include <charconv>

#include "modem/AtCommand.h"
#include "ui/CommandLine.h"
#include "ui/cli/PinInput.h"

// The documentation paths are spliced in by literal concatenation: QP715_DOC_DIR sits between raw
// string pieces, so the text shows that macro's value.
const char* const kCliHelp = R"(Usage: qp715-cli [status] [OPTIONS]

Runs the QP-715 modem dialogue without a window and prints what the modem
reports, one line per event, until Ctrl-C or --seconds, for example

  Network: LTE on Telekom.de
  Signal: 4 of 5 bars (Good, 80 %)
  APN: internet.telekom

"qp715-cli status" waits until the modem has reported (at most --seconds,
default 20), prints one block (modem, SIM, network, connection) and ends.
See )" QP715_DOC_DIR R"(/cli.md for every line and field.

Options:
  --json                  one JSON object per line for each event; with status,
                          one object
  --events                the events by their names, as earlier versions printed
                          them (MODEM_EVENT_SIGNAL_LEVEL 4)
  --port PATH             the modem's AT command port (default: find the modem)
  --simulate[=SCENARIO]   run against the built-in module simulator, with an
                          optional scenario file (see
                          )" QP715_DOC_DIR R"(/simulator.md)
  --dialer pppd           with --simulate: dial through pppd on the simulator's
                          data port (a scenario with a network-side, see there)
                          instead of the simulated dial-up
  --data-port PATH        the modem's data port, for --connect (default: find it)
  --connect               dial the data connection once the APN settings are
                          known, print its progress and statistics, and hang
                          up at the end; with status, report once it is up
  --pin-file FILE         the SIM PIN (4 to 8 digits) on the first line of FILE,
                          or of standard input for "-"; sent when the SIM asks
                          for it. Without it, the PIN is asked for on the
                          terminal (not shown) when the SIM wants one
  --pin PIN               the SIM PIN on the command line, where every user of
                          this machine can read it: prefer --pin-file
  --seconds N             stop after N seconds (default: run until Ctrl-C)
  --profile NAME          settings profile to use (default: qp715-manager)
  -h, --help              show this text
  --version               show the version

Passwords are never printed. Exit status: 0 when stopped (status: when a modem
answered), 1 when the modem cannot be used, 2 for a bad argument, 3 when the
modem reports that there is no SIM.
)";

namespace {

// Reads the value of option name at args[*i] into value; an absent value and an empty one, such as
// "--port=", both give the error "name needs a value".
bool TakeValue(const std::vector<std::string>& args, std::size_t* i, const std::string& name,
               std::string* value, std::string* error) {
    const auto taken = TakeOptionValue(args, i, name);
    if (!taken || taken->empty()) {
        *error = name + " needs a value";
        return false;
    }
    *value = *taken;
    return true;
}

}  // namespace

CliParse ParseCliOptions(const std::vector<std::string>& args) {
    CliOptions options;
    std::string seconds;
    std::string dialer;
    std::optional<CliForm> form;
    // Options that take a value, as "--name value" or "--name=value".
    const std::pair<const char*, std::string*> valued[] = {
        {"--port", &options.port},       {"--data-port", &options.dataPort},
        {"--pin", &options.pin},         {"--pin-file", &options.pinFile},
        {"--profile", &options.profile}, {"--seconds", &seconds},
        {"--dialer", &dialer},
    };
    // Repeated flags are accepted, and a repeated valued option overwrites the earlier value; i is
    // handed to TakeValue by pointer.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        if (arg == "--simulate" || arg.rfind("--simulate=", 0) == 0) {
            options.simulate = true;
            // "--simulate" is ten characters, so anything longer is "--simulate=..." and the
            // scenario starts after the equals sign at index 11; "--simulate=" alone gives an
            // empty scenario.
            options.scenario = arg.size() > 10 ? arg.substr(11) : std::string();
            continue;
        }
        if (arg == "--connect") {
            options.connect = true;
            continue;
        }
        if (arg == "--json" || arg == "--events") {
            // form is set once: the second of --json and --events, or either one given twice, is
            // an error.
            if (form) {
                return {std::nullopt, "--json and --events do not go together"};
            }
            form = arg == "--json" ? CliForm::Json : CliForm::Events;
            continue;
        }
        // status counts only as the first argument; anywhere else it falls through to the table
        // and is reported as unknown.
        if (arg == "status" && i == 0) {
            options.status = true;
            continue;
        }
        bool known = false;
        // Matches the bare name or the name followed by "=", so "--portx" is not taken for --port.
        for (const auto& [name, value] : valued) {
            const std::string option = name;
            if (arg == option || arg.rfind(option + "=", 0) == 0) {
                std::string error;
                if (!TakeValue(args, &i, option, value, &error)) {
                    return {std::nullopt, error};
                }
                known = true;
                break;
            }
        }
        if (!known) {
            return {std::nullopt, "unknown argument '" + arg + "'"};
        }
    }
    // Converted after the loop, so the last occurrence counts; from_chars must consume the whole
    // text and the result must not be negative, so "10s" and "-1" are refused.
    if (!seconds.empty()) {
        const auto [end, ec] =
            std::from_chars(seconds.data(), seconds.data() + seconds.size(), options.seconds);
        if (ec != std::errc() || end != seconds.data() + seconds.size() || options.seconds < 0) {
            return {std::nullopt, "--seconds takes a whole number of seconds"};
        }
    }
    if (!dialer.empty() && (dialer != "pppd" || !options.simulate)) {
        return {std::nullopt, "--dialer takes pppd, with --simulate"};
    }
    options.pppdWithSimulator = dialer == "pppd";
    // Without --json or --events the form is readable.
    options.form = form.value_or(CliForm::Readable);
    if (options.status && options.form == CliForm::Events) {
        return {std::nullopt, "status prints a block or, with --json, one object: not --events"};
    }
    // These checks run after the loop, so option order does not matter; IsSimCode is applied here
    // only to a PIN given on the command line, since a file's PIN is read later in StartCli.
    if (!options.pin.empty() && !IsSimCode(options.pin)) {
        return {std::nullopt, "--pin takes the SIM's PIN: 4 to 8 digits"};
    }
    if (!options.pin.empty() && !options.pinFile.empty()) {
        return {std::nullopt, "--pin and --pin-file do not go together"};
    }
    if (options.simulate && (!options.port.empty() || !options.dataPort.empty())) {
        return {std::nullopt, "--port and --data-port do not go with --simulate"};
    }
    return {options, {}};
}

std::variant<CliOptions, int> StartCli(const std::vector<std::string>& arguments, std::ostream& out,
                                       std::ostream& err) {
    CliParse parsed = ParseCliOptions(arguments);
    // Parse errors come before help: "--help --bogus" prints the error and returns 2.
    if (!parsed.options) {
        err << "qp715-cli: " << parsed.error << " (see qp715-cli --help)\n";
        return 2;
    }
    // Help is checked before version, so with both only the help prints.
    if (parsed.options->help) {
        out << kCliHelp;
        return 0;
    }
    if (parsed.options->version) {
        out << "qp715-cli " QP715_VERSION "\n";
        return 0;
    }
    CliOptions& options = *parsed.options;
    // Both options together were refused in parsing, so the file's PIN fills an empty field here;
    // a file that cannot be read also ends with status 2.
    if (!options.pinFile.empty()) {
        std::string error;
        const auto pin = ReadPinFile(options.pinFile, &error);
        if (!pin) {
            err << "qp715-cli: " << error << "\n";
            return 2;
        }
        options.pin = *pin;
    } else if (!options.pin.empty()) {
        err << "qp715-cli: warning: every user of this machine can read the PIN on the command "
               "line; use --pin-file, or type it when asked\n";
    }
    // The variant holds the options when the run should go on, and an exit status when it should
    // end.
    return std::move(options);
}
