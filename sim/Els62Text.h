#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

// The pieces of text that the simulated module's answers are made of.
namespace sim {

// An information text block as the module writes it in verbose mode.
inline std::string Line(const std::string& text) {
    return "\r\n" + text + "\r\n";
}

inline std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

inline bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Splits the arguments of "AT+X=a,b,c" at commas outside quotes, quotes removed.
inline std::vector<std::string> Arguments(const std::string& line) {
    std::vector<std::string> args;
    const auto equals = line.find('=');
    if (equals == std::string::npos) {
        return args;
    }
    std::string current;
    bool quoted = false;
    for (std::size_t i = equals + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            args.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    args.push_back(current);
    return args;
}

inline int ToInt(const std::string& text, int fallback = -1) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        return used == text.size() ? value : fallback;
    } catch (...) {
        return fallback;
    }
}

}  // namespace sim
