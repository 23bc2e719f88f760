#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The value of the option at arguments[*i], given as "--name=value" or as "--name value" (then
// *i moves on to the value); nothing when the value is missing. The value may be empty.
inline std::optional<std::string> TakeOptionValue(const std::vector<std::string>& arguments,
                                                  std::size_t* i, const std::string& name) {
    const std::string& argument = arguments[*i];
    if (argument.starts_with(name + "=")) {
        return argument.substr(name.size() + 1);
    }
    if (*i + 1 < arguments.size()) {
        return arguments[++*i];
    }
    return std::nullopt;
}
