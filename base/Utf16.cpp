/*
 * Converts between the program's UTF-8 texts and UTF-16 units, and between UTF-8 texts and
 * filesystem paths. Both text directions walk the input once and put U+FFFD where the input cannot
 * be decoded, rather than stopping or cutting.
 */
#include "base/Utf16.h"

#include "base/Utf8.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t value = kReplacement;
        const std::size_t length = Utf8SequenceAt(text, i, &value);
        // Utf8SequenceAt leaves 0 in value for an invalid byte, so the replacement is put back and
        // only that one byte is skipped.
        i += length == 0 ? 1 : length;
        if (length == 0) {
            value = kReplacement;
        }
        // Beyond U+FFFF the value splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600,
        // giving 0xD83D, then 0xDE00.
        if (value >= 0x10000) {
            value -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (value >> 10));
            out += static_cast<char16_t>(0xDC00 + (value & 0x3FF));
        } else {
            out += static_cast<char16_t>(value);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // Only a high unit directly followed by a low one combines; either unit alone becomes the
        // replacement.
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
