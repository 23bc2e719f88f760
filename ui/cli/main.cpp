// qp715-cli: the modem dialogue without a window, for headless machines and diagnosis.

#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <thread>

#include "ui/cli/CliOptions.h"
#include "ui/cli/ConsoleFrontEnd.h"
#include "ui/cli/PinInput.h"

int main(int argc, char** argv) {
    const CliParse parsed = ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::cerr << "qp715-cli: " << parsed.error << " (see qp715-cli --help)\n";
        return 2;
    }
    CliOptions options = *parsed.options;
    if (options.help) {
        std::cout << kCliHelp;
        return 0;
    }
    if (options.version) {
        std::cout << "qp715-cli " QP715_VERSION "\n";
        return 0;
    }
    if (!options.pinFile.empty()) {
        std::string error;
        const auto pin = ReadPinFile(options.pinFile, &error);
        if (!pin) {
            std::cerr << "qp715-cli: " << error << "\n";
            return 2;
        }
        options.pin = *pin;
    } else if (!options.pin.empty()) {
        std::cerr << "qp715-cli: warning: every user of this machine can read the PIN on the "
                     "command line; use --pin-file, or type it when asked\n";
    }
    // Ctrl-C and SIGTERM are taken by a thread of their own, which ends the run at once; every
    // other thread (started below) inherits the blocked mask. SIGUSR1 ends that thread.
    sigset_t watched;
    sigemptyset(&watched);
    sigaddset(&watched, SIGINT);
    sigaddset(&watched, SIGTERM);
    sigaddset(&watched, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &watched, nullptr);

    CConsoleFrontEnd frontEnd(options, std::cout, std::cerr);
    std::thread watcher([&] {
        for (int signal = 0; sigwait(&watched, &signal) == 0 && signal != SIGUSR1;) {
            frontEnd.Interrupt();
        }
    });
    const int status = frontEnd.Run();
    pthread_kill(watcher.native_handle(), SIGUSR1);
    watcher.join();
    return status;
}
