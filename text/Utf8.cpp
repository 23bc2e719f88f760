/*
 * Decodes and checks UTF-8, and turns raw bytes into text fit for display. One decoder,
 * SequenceLength, backs the whole-text check, the public sequence lookup and the character count.
 * DisplayText first tests the whole input, then either keeps its UTF-8 sequences or reads every
 * byte as Latin-1 and encodes it again, with control characters replaced by spaces in both cases.
 */
#include "text/Utf8.h"

namespace {

// The length of the valid UTF-8 sequence that starts at i, or 0 when none starts there; its
// code point in *codePoint.
std::size_t SequenceLength(std::string_view text, std::size_t i, char32_t* codePoint = nullptr) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        if (codePoint) {
            *codePoint = lead;
        }
        return 1;
    }
    std::size_t length = 0;
    unsigned minimum = 0;
    unsigned value = 0;
    // The lead byte's high bits give the length and its low bits start the value: for C3 A9 the
    // value starts at 3, then (3 << 6) | 0x29 gives 0xE9, length 2.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, value = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, not short.
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not valid UTF-8.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    if (codePoint) {
        *codePoint = value;
    }
    return length;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SequenceLength(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// Encodes values below 0x800 only; from DisplayText it gets a byte from A0 to FF, so E9 becomes C3
// A9.
void AppendCodePoint(std::string& out, unsigned value) {
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

}  // namespace

std::size_t Utf8SequenceAt(std::string_view text, std::size_t i, char32_t* codePoint) {
    return SequenceLength(text, i, codePoint);
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    // A byte that starts no valid sequence counts as one character and is stepped over alone, so i
    // always advances.
    for (std::size_t i = 0; i < text.size(); ++count) {
        const std::size_t length = SequenceLength(text, i);
        i += length == 0 ? 1 : length;
    }
    return count;
}

std::string DisplayText(std::string_view bytes) {
    const bool utf8 = IsValidUtf8(bytes);
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // Each lead byte here starts a valid sequence, so a C2 lead is always followed by bytes[i
        // + 1].
        if (utf8 && lead >= 0x80) {
            const std::size_t length = SequenceLength(bytes, i);
            // U+0080 to U+009F are the C1 control characters, written as C2 80 to C2 9F.
            const bool c1 = lead == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0;
            out += c1 ? std::string(" ") : std::string(bytes.substr(i, length));
            i += length;
            continue;
        }
        if (lead < 0x20 || lead == 0x7F || (lead >= 0x80 && lead < 0xA0)) {
            out += ' ';
        } else {
            AppendCodePoint(out, lead);  // Latin-1: the byte is the code point
        }
        ++i;
    }
    return out;
}
