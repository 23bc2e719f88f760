// qp715-cli: the modem dialogue without a window, for headless machines and diagnosis.

#include <csignal>
#include <iostream>

#include "ui/cli/CliOptions.h"
#include "ui/cli/ConsoleFrontEnd.h"

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void OnSignal(int) {
    g_interrupted = 1;
}

}  // namespace

int main(int argc, char** argv) {
    const CliParse parsed = ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::cerr << "qp715-cli: " << parsed.error << " (see qp715-cli --help)\n";
        return 2;
    }
    if (parsed.options->help) {
        std::cout << kCliHelp;
        return 0;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    CConsoleFrontEnd frontEnd(*parsed.options, std::cout, std::cerr);
    return frontEnd.Run([] { return g_interrupted != 0; });
}
