// The Windows console has no PIN prompt yet: a SIM that wants a PIN takes it from --pin-file.

#include "ui/cli/PinInput.h"

bool CPinPrompt::Available() {
    return false;
}

std::optional<std::string> CPinPrompt::ReadHiddenLine(std::ostream&, const char*) {
    return std::nullopt;
}
