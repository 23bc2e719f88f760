#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// UTF-16 is the platform's text at Windows' edge (the W functions, the registry, device
// properties); inside, texts are UTF-8. A byte that starts no valid UTF-8 sequence, and a
// surrogate without its partner, become U+FFFD: nothing is cut or passed on raw.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// A path named by a UTF-8 text, and back, whatever the platform's narrow encoding is (on
// Windows a std::string path would be read in the ANSI code page).
std::filesystem::path PathFromUtf8(std::string_view text);
std::string PathToUtf8(const std::filesystem::path& path);
