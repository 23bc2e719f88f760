/*
 * Turns the manager's command-line arguments into ManagerOptions and holds the text shown for
 * --help. Arguments are checked in order and a later one overrides an earlier one; the first
 * unknown or incomplete argument ends parsing with a one-line error and no options.
 */
#include "ui/ManagerOptions.h"

#include "ui/CommandLine.h"

// QP715_DOC_DIR is spliced in by string-literal concatenation, so the path is fixed at build time.
const char* const kManagerHelp =
    "Usage: qp715-manager [OPTION]...\n"
    "The connection manager for the QP-715 USB LTE modem: a small window and a tray icon.\n"
    "Only one copy runs per user session; starting another brings its window to the front.\n"
    "\n"
    "  --simulate[=SCENARIO]  use the built-in module simulator as the modem, with the\n"
    "                         scenario file SCENARIO (see\n"
    "                         " QP715_DOC_DIR
    "/simulator.md)\n"
    "  --profile NAME         keep the settings under NAME (default qp715-manager)\n"
    "  --help                 show this help and exit\n"
    "  --version              show the version and exit\n";

ManagerParse ParseManagerOptions(const std::vector<std::string>& arguments) {
    ManagerOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--simulate") {
            options.simulate = true;
        } else if (argument.starts_with("--simulate=")) {
            options.simulate = true;
            // 11 is the length of "--simulate=": "--simulate=a.txt" leaves "a.txt", and a bare
            // "--simulate=" is refused below.
            options.scenario = argument.substr(11);
            if (options.scenario.empty()) {
                return {std::nullopt, "--simulate= needs a scenario file"};
            }
        } else if (argument == "--profile" || argument.starts_with("--profile=")) {
            // Both spellings go to TakeOptionValue, which gets the loop index by address.
            const auto name = TakeOptionValue(arguments, &i, "--profile");
            if (!name) {
                return {std::nullopt, "--profile needs a name"};
            }
            options.profile = *name;  // checked where it becomes a path
        } else {
            return {std::nullopt, "unknown option " + argument};
        }
    }
    // An empty error is what marks success.
    return {options, {}};
}
