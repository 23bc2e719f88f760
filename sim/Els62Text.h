#pragma once

#include <algorithm>
#include <cctype>
#include <string>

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

}  // namespace sim
