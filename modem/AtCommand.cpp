#include "modem/AtCommand.h"

// Builds AT command lines from a pattern and one outside value, and refuses any value holding a
// quote or control byte.
bool IsSafeAtValue(std::string_view value) {
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> FormatAtCommand(std::string_view pattern, std::string_view value) {
    const std::size_t at = pattern.find("%S");
    if (at == std::string_view::npos || !IsSafeAtValue(value) ||
        pattern.size() - 2 + value.size() > kMaxFormattedCommand) {
        return std::nullopt;
    }
    std::string command;
    command.reserve(pattern.size() - 2 + value.size());
    command.append(pattern.substr(0, at)).append(value).append(pattern.substr(at + 2));
    return command;
}

bool IsSimCode(std::string_view code) {
    return code.size() >= 4 && code.size() <= 8 &&
           code.find_first_not_of("0123456789") == std::string_view::npos;
}
