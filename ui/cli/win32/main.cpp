// qp715-cli for Windows: the modem dialogue without a window, for diagnosis and the tests.

#include <iostream>

#include "base/win32/WideText.h"
#include "ui/cli/CliOptions.h"
#include "ui/cli/ConsoleFrontEnd.h"
#include "ui/cli/win32/Console.h"

int wmain(int argc, wchar_t** argv) {
    UseUtf8Console();
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(Narrow(argv[i]));
    }
    auto started = StartCli(arguments, std::cout, std::cerr);
    if (const int* status = std::get_if<int>(&started)) {
        return *status;
    }
    int status = 0;
    {
        CConsoleFrontEnd frontEnd(std::get<CliOptions>(started), std::cout, std::cerr);
        OnConsoleInterrupt([&frontEnd] { frontEnd.Interrupt(); });
        status = frontEnd.Run();
        OnConsoleInterrupt(nullptr);
    }  // the front end's end waits for the release of a connection it hung up
    EndConsoleRun();
    return status;
}
