/*
 * Decodes and encodes UTF-8, and turns any bytes into text fit to show. SequenceAt is the one
 * strict decoder, which lookup, validation, counting and display all step through; AppendUtf8 is
 * the one encoder. DisplayText first passes the bytes through AsUtf8, so what it scans is always
 * valid UTF-8, and then swaps control characters for the mark.
 */
#include "base/Utf8.h"

namespace {

// The valid UTF-8 sequence that starts at i: its length and code point; length 0 when none
// starts there.
struct Sequence {
    std::size_t length = 0;
    unsigned value = 0;
};

// The lead byte fixes the length and the smallest value that length may carry; continuation bytes
// (0x80 to 0xBF) and leads from 0xF8 up start nothing.
Sequence SequenceAt(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        return {1, lead};
    }
    std::size_t length = 0;
    unsigned minimum = 0;
    unsigned value = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, value = lead & 0x07;
    } else {
        return {};
    }
    // A sequence cut short by the end of the text is invalid, and no byte past the end is read.
    if (i + length > text.size()) {
        return {};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return {};
        }
        // Each continuation adds six bits: C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not valid UTF-8.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {};
    }
    return {length, value};
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SequenceAt(text, i).length;
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// The characters of Unicode's Bidi_Control property: ALM, LRM, RLM, the embeddings and
// overrides LRE to RLO, and the isolates LRI to PDI.
bool IsBidiControl(unsigned value) {
    return value == 0x061C || value == 0x200E || value == 0x200F ||
           (value >= 0x202A && value <= 0x202E) || (value >= 0x2066 && value <= 0x2069);
}

}  // namespace

std::size_t Utf8SequenceAt(std::string_view text, std::size_t i, char32_t* codePoint) {
    const Sequence sequence = SequenceAt(text, i);
    // A null codePoint asks for the length only; for an invalid byte the value written is 0.
    if (codePoint) {
        *codePoint = sequence.value;
    }
    return sequence.length;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    // No range check here; U+00E9, for example, becomes 0xC3 then 0xA9.
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    // An invalid byte is skipped alone and counts as one character.
    for (std::size_t i = 0; i < text.size(); ++count) {
        const std::size_t length = SequenceAt(text, i).length;
        i += length == 0 ? 1 : length;
    }
    return count;
}

std::string AsUtf8(std::string_view bytes) {
    // One invalid byte anywhere sends the whole text down the Latin-1 road, its valid parts
    // included: C3 A9 FF becomes the six bytes C3 83 C2 A9 C3 BF.
    if (IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    std::string out;
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        AppendUtf8(out, static_cast<unsigned char>(byte));  // read as Latin-1, its own code point
    }
    return out;
}

std::string DisplayText(std::string_view bytes, char mark) {
    // C0 with NUL, DEL and C1 (U+0080 to U+009F).
    const auto isControl = [](unsigned value) {
        return value < 0x20 || (value >= 0x7F && value < 0xA0);
    };
    // The result of AsUtf8 is valid UTF-8, so SequenceAt never gives length 0 below and the loop
    // always advances.
    const std::string text = AsUtf8(bytes);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto [length, value] = SequenceAt(text, i);
        // A control is replaced whole: the three bytes of U+200E give one mark, and a byte 0x85
        // read as Latin-1 (U+0085) is marked too.
        if (isControl(value) || IsBidiControl(value)) {
            out += mark;
        } else {
            out += text.substr(i, length);
        }
        i += length;
    }
    return out;
}

std::string DisplayLines(std::string_view text, std::string_view indent, char mark) {
    std::string lines;
    std::size_t from = 0;
    do {
        // At the last line find gives npos and substr takes the rest; an empty text gives one
        // indented empty line, and a trailing line feed adds one more.
        const std::size_t end = text.find('\n', from);
        lines += indent;
        lines += DisplayText(text.substr(from, end - from), mark);
        lines += '\n';
        from = end == std::string_view::npos ? end : end + 1;
    } while (from != std::string_view::npos);
    return lines;
}
