#pragma once

#include <string>
#include <string_view>

#include "base/Utf16.h"

// Windows' wide characters are UTF-16 units: the program's UTF-8 texts cross the edge here.
inline std::wstring Wide(std::string_view text) {
    const std::u16string units = Utf8ToUtf16(text);
    return std::wstring(units.begin(), units.end());
}

inline std::string Narrow(std::wstring_view text) {
    return Utf16ToUtf8(std::u16string(text.begin(), text.end()));
}
