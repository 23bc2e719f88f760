/*
 * Turns the forms in which a modem reports text into UTF-8: hexadecimal strings into octets,
 * packed 7-bit octets into septets, septets through the default and extension tables, and
 * big-endian 16-bit units through the UTF-16 converter. The functions share no state. HexOctets'
 * output fits UnpackSeptets and Ucs2ToUtf8, and UnpackSeptets' output fits GsmToUtf8.
 */
#include "modem/GsmAlphabet.h"

#include "base/Utf16.h"
#include "base/Utf8.h"

namespace {

// In GsmToUtf8 this code sends the following septet to the extension table. The main table has a
// space at this index, which is what an escape with nothing after it shows.
constexpr std::uint8_t kEscape = 0x1B;

// The main table, by code.
constexpr char32_t kDefault[128] = {
    U'@',      U'\u00A3', U'$',      U'\u00A5', U'\u00E8', U'\u00E9', U'\u00F9', U'\u00EC',
    U'\u00F2', U'\u00C7', U'\n',     U'\u00D8', U'\u00F8', U'\r',     U'\u00C5', U'\u00E5',
    U'\u0394', U'_',      U'\u03A6', U'\u0393', U'\u039B', U'\u03A9', U'\u03A0', U'\u03A8',
    U'\u03A3', U'\u0398', U'\u039E', U' ',      U'\u00C6', U'\u00E6', U'\u00DF', U'\u00C9',
    U' ',      U'!',      U'"',      U'#',      U'\u00A4', U'%',      U'&',      U'\'',
    U'(',      U')',      U'*',      U'+',      U',',      U'-',      U'.',      U'/',
    U'0',      U'1',      U'2',      U'3',      U'4',      U'5',      U'6',      U'7',
    U'8',      U'9',      U':',      U';',      U'<',      U'=',      U'>',      U'?',
    U'\u00A1', U'A',      U'B',      U'C',      U'D',      U'E',      U'F',      U'G',
    U'H',      U'I',      U'J',      U'K',      U'L',      U'M',      U'N',      U'O',
    U'P',      U'Q',      U'R',      U'S',      U'T',      U'U',      U'V',      U'W',
    U'X',      U'Y',      U'Z',      U'\u00C4', U'\u00D6', U'\u00D1', U'\u00DC', U'\u00A7',
    U'\u00BF', U'a',      U'b',      U'c',      U'd',      U'e',      U'f',      U'g',
    U'h',      U'i',      U'j',      U'k',      U'l',      U'm',      U'n',      U'o',
    U'p',      U'q',      U'r',      U's',      U't',      U'u',      U'v',      U'w',
    U'x',      U'y',      U'z',      U'\u00E4', U'\u00F6', U'\u00F1', U'\u00FC', U'\u00E0',
};

// The extension table: the codes it has after an escape.
std::optional<char32_t> Extension(std::uint8_t code) {
    // Only these ten codes have an extension character; any other returns nullopt so the caller
    // falls back to the main table.
    switch (code) {
        case 0x0A:
            return U'\f';
        case 0x14:
            return U'^';
        case 0x28:
            return U'{';
        case 0x29:
            return U'}';
        case 0x2F:
            return U'\\';
        case 0x3C:
            return U'[';
        case 0x3D:
            return U'~';
        case 0x3E:
            return U']';
        case 0x40:
            return U'|';
        case 0x65:
            return U'\u20AC';
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> UnpackSeptets(const std::vector<std::uint8_t>& octets,
                                                       std::size_t fillBits, std::size_t septets) {
    // Rejects input whose last septet would run past the end. For example, 2 octets (16 bits) with
    // fillBits 3 fail for two septets (3 + 14 = 17 bits) but succeed for one (10 bits).
    if (fillBits + septets * 7 > octets.size() * 8) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    out.reserve(septets);
    for (std::size_t i = 0; i < septets; ++i) {
        // Septets fill each octet from its least significant bit up.
        const std::size_t bit = fillBits + i * 7;
        const std::size_t at = bit / 8;
        const std::size_t shift = bit % 8;
        unsigned value = octets[at] >> shift;
        // A septet starting at bit shift takes 8 - shift bits from this octet; with shift 0 or 1
        // that is all seven, otherwise the rest comes from the low bits of the next octet. For
        // septet 1 with no fill: bit 7, at 0, shift 7, so one bit comes from octets[0] and six
        // from octets[1]. The length check keeps at + 1 inside the vector whenever it is read.
        if (shift > 1) {
            value |= static_cast<unsigned>(octets[at + 1]) << (8 - shift);
        }
        out.push_back(static_cast<std::uint8_t>(value & 0x7F));
    }
    return out;
}

std::string GsmToUtf8(const std::vector<std::uint8_t>& septets) {
    std::string text;
    for (std::size_t i = 0; i < septets.size(); ++i) {
        // The mask keeps the index inside the 128-entry tables even when a caller passes bytes
        // with the top bit set.
        const std::uint8_t code = septets[i] & 0x7F;
        if (code == kEscape && i + 1 < septets.size()) {
            const std::uint8_t next = septets[++i] & 0x7F;
            // An escape followed by another escape, or by a code the extension table lacks, shows
            // kDefault[next]; the escape itself produces nothing.
            AppendUtf8(text, Extension(next).value_or(kDefault[next]));
        } else {
            AppendUtf8(text, kDefault[code]);  // a lone escape at the end reads as a blank
        }
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> HexOctets(std::string_view hex) {
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    // Returns -1 for anything that is not a hexadecimal digit, which the loop turns into nullopt.
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    std::vector<std::uint8_t> octets;
    octets.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // For "1b": high 1, low 11, giving 0x1B. An empty string passes the even-length check and
        // yields an empty vector.
        octets.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return octets;
}

std::optional<std::string> Ucs2ToUtf8(const std::uint8_t* octets, std::size_t count) {
    if (count % 2 != 0) {
        return std::nullopt;
    }
    std::u16string units;
    units.reserve(count / 2);
    for (std::size_t i = 0; i < count; i += 2) {
        // Octets 0x00 0xE9 make the unit 0x00E9. The byte is promoted to int before the shift, so
        // the high octet is not lost.
        units.push_back(static_cast<char16_t>((octets[i] << 8u) | octets[i + 1]));
    }
    return Utf16ToUtf8(units);
}
