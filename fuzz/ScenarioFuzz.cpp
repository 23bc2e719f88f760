// The simulator's scenario parser and the simulated module: any scenario text that parses
// drives the module through the commands that follow it, and the timeline's actions are
// applied as the simulator applies them.
//
// Input: the scenario, then a NUL, then command lines (cut at CR or LF). A line "D:..." goes to
// the data port (as data while that port is in data mode), a line "L:" lets go of the data port
// (the host closes it), every other line goes to the AT port.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "sim/Els62Module.h"
#include "sim/Scenario.h"

namespace {

void CheckResponse(const sim::Response& response) {
    for (const sim::Output& piece : response.pieces) {
        if (piece.delayMs < 0) {
            std::abort();
        }
    }
}

void RunTimeline(const sim::Scenario& scenario, sim::CEls62Module& module) {
    for (const sim::TimedAction& action : scenario.timeline) {
        if (action.action == "signal") {
            module.SetSignal(std::stoi(action.argument));  // the parser let only levels through
        } else if (action.action == "radio") {
            module.SetRadio(action.argument == "on");
        } else if (action.action == "tech") {
            module.SetTech(action.argument == "2G"   ? sim::RadioTech::Gsm
                           : action.argument == "3G" ? sim::RadioTech::Umts
                                                     : sim::RadioTech::Lte);
        } else if (action.action == "drop") {
            module.DropDataCalls();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\0');
    const auto parsed = sim::ParseScenario(input.substr(0, cut));
    if (!parsed.scenario) {
        if (parsed.error.rfind("line ", 0) != 0) {
            std::abort();  // every scenario error names its line
        }
        return 0;
    }
    sim::CEls62Module module(*parsed.scenario);
    const std::string commands = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    std::size_t pos = 0;
    while (pos < commands.size()) {
        const std::size_t end = std::min(commands.find_first_of("\r\n", pos), commands.size());
        const std::string line = commands.substr(pos, end - pos);
        pos = end + 1;
        if (line == "L:") {
            module.HostLetGo(sim::CEls62Module::kDataPort);
        } else if (line.rfind("D:", 0) == 0) {
            const int port = sim::CEls62Module::kDataPort;
            CheckResponse(module.InDataMode(port) ? module.HandleData(port, line.substr(2))
                                                  : module.HandleCommand(port, line.substr(2)));
        } else {
            CheckResponse(module.HandleCommand(sim::CEls62Module::kAtPort, line));
        }
    }
    RunTimeline(*parsed.scenario, module);
    module.Csq();
    module.RssiIndicator();
    return 0;
}
