#pragma once

#include <string>

// A text in the 7-bit default alphabet of 400 characters: the network sends it in three parts
// (153 septets each beside the concatenation header).
inline std::string ThreePartText() {
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += "Teil " + std::to_string(i) + " ";
    }
    while (text.size() < 400) {
        text += "x";
    }
    return text;
}
