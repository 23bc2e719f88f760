#include "sim/SmsEncoder.h"

#include <cstdio>

#include "base/Utf8.h"

namespace sim {
namespace {

// The default alphabet in code order; code 0x1B (the escape to the extension table) holds a
// character no text contains.
constexpr char32_t kAlphabet[] =
    U"@\u00A3$\u00A5\u00E8\u00E9\u00F9\u00EC\u00F2\u00C7\n\u00D8\u00F8\r\u00C5\u00E5"
    U"\u0394_\u03A6\u0393\u039B\u03A9\u03A0\u03A8\u03A3\u0398\u039E\uFFFF\u00C6\u00E6\u00DF\u00C9"
    U" !\"#\u00A4%&'()*+,-./0123456789:;<=>?"
    U"\u00A1ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00C4\u00D6\u00D1\u00DC\u00A7"
    U"\u00BFabcdefghijklmnopqrstuvwxyz\u00E4\u00F6\u00F1\u00FC\u00E0";
static_assert(sizeof kAlphabet / sizeof kAlphabet[0] == 129);

constexpr std::uint8_t kEscape = 0x1B;
constexpr struct {
    char32_t character;
    std::uint8_t code;
} kExtension[] = {{U'\f', 0x0A}, {U'^', 0x14}, {U'{', 0x28}, {U'}', 0x29}, {U'\\', 0x2F},
                  {U'[', 0x3C},  {U'~', 0x3D}, {U']', 0x3E}, {U'|', 0x40}, {U'\u20AC', 0x65}};

constexpr std::size_t kSeptetsInOne = 160;
constexpr std::size_t kUcs2OctetsInOne = 140;
// A concatenation header: its length, then element 0x00 (8-bit reference), 3 octets long.
constexpr std::size_t kHeaderOctets = 6;
// The service centre that delivers the simulator's messages (international).
constexpr const char* kCentre = "491710760000";
// The septets a concatenation header takes, its fill bits included.
constexpr std::size_t kHeaderSeptets = (kHeaderOctets * 8 + 6) / 7;

std::vector<char32_t> CodePoints(const std::string& text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        char32_t point = 0xFFFD;
        const std::size_t length = Utf8SequenceAt(text, i, &point);
        points.push_back(length == 0 ? 0xFFFD : point);
        i += length == 0 ? 1 : length;
    }
    return points;
}

// One character's codes (two for one of the extension table); empty when it has none.
std::string GsmCodes(char32_t c) {
    for (std::uint8_t code = 0; code < 128; ++code) {
        if (code != kEscape && kAlphabet[code] == c) {
            return std::string(1, static_cast<char>(code));
        }
    }
    for (const auto& entry : kExtension) {
        if (entry.character == c) {
            return {static_cast<char>(kEscape), static_cast<char>(entry.code)};
        }
    }
    return {};
}

std::u16string Utf16Units(char32_t c) {
    if (c < 0x10000) {
        return std::u16string(1, static_cast<char16_t>(c));
    }
    const char32_t v = c - 0x10000;
    return {static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
}

class Octets {
  public:
    void Add(unsigned octet) { m_hex += Hex(octet); }
    // Decimal digits as semi-octets, the first in the low half, an odd one out padded with F.
    void AddSemiOctets(const std::string& digits) {
        for (std::size_t i = 0; i < digits.size(); i += 2) {
            const unsigned low = Digit(digits[i]);
            const unsigned high = i + 1 < digits.size() ? Digit(digits[i + 1]) : 0xF;
            Add(high << 4 | low);
        }
    }
    // Septets packed into octets, starting fill bits into the first one.
    void AddSeptets(const std::string& septets, unsigned fill) {
        unsigned bits = 0;
        unsigned count = fill;
        for (const char septet : septets) {
            bits |= (static_cast<unsigned>(septet) & 0x7Fu) << count;
            count += 7;
            while (count >= 8) {
                Add(bits & 0xFFu);
                bits >>= 8;
                count -= 8;
            }
        }
        if (count > 0) {
            Add(bits & 0xFFu);
        }
    }
    const std::string& Text() const { return m_hex; }

  private:
    static unsigned Digit(char c) { return static_cast<unsigned>(c - '0'); }
    static std::string Hex(unsigned octet) {
        char text[3];
        std::snprintf(text, sizeof text, "%02X", octet & 0xFFu);
        return text;
    }
    std::string m_hex;
};

void AddAddress(Octets& out, const std::string& address) {
    const bool international = !address.empty() && address[0] == '+';
    const std::string digits = international ? address.substr(1) : address;
    out.Add(static_cast<unsigned>(digits.size()));  // in semi-octets
    out.Add(international ? 0x91 : 0x81);
    out.AddSemiOctets(digits);
}

void AddName(Octets& out, const std::string& name) {
    const std::string septets = ToGsmAlphabet(name).value_or("?");
    out.Add(static_cast<unsigned>((septets.size() * 7 + 3) / 4));  // semi-octets in use
    out.Add(0xD0);                                                 // alphanumeric
    out.AddSeptets(septets, 0);
}

void AddStamp(Octets& out, const SmsStamp& s) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d%02d%02d%02d%02d%02d", s.year % 100, s.month, s.day,
                  s.hour, s.minute, s.second);
    out.AddSemiOctets(digits);
    const int quarters = (s.zoneMinutes < 0 ? -s.zoneMinutes : s.zoneMinutes) / 15;
    // The tens in the low half, its top bit the sign (set: west of UTC).
    const unsigned sign = s.zoneMinutes < 0 ? 0x08 : 0x00;
    out.Add(static_cast<unsigned>(quarters % 10) << 4 | static_cast<unsigned>(quarters / 10) |
            sign);
}

}  // namespace

std::optional<std::string> ToGsmAlphabet(const std::string& text) {
    std::string septets;
    for (const char32_t c : CodePoints(text)) {
        const std::string codes = GsmCodes(c);
        if (codes.empty()) {
            return std::nullopt;
        }
        septets += codes;
    }
    return septets;
}

std::string ToUcs2Hex(const std::string& text) {
    std::string hex;
    for (const char32_t c : CodePoints(text)) {
        for (const char16_t unit : Utf16Units(c)) {
            char digits[5];
            std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(unit));
            hex += digits;
        }
    }
    return hex;
}

std::vector<std::string> EncodeSmsDeliver(const std::string& sender, const std::string& text,
                                          const SmsStamp& stamp, std::uint8_t reference) {
    // The text cut into the pieces of its parts: whole characters (an escape stays with its
    // character, a surrogate pair together).
    const auto gsm = ToGsmAlphabet(text);
    std::vector<std::string> pieces;  // septets, or UTF-16 units as big-endian octets
    if (gsm) {
        if (gsm->size() <= kSeptetsInOne) {
            pieces.push_back(*gsm);
        } else {
            const std::size_t room = kSeptetsInOne - kHeaderSeptets;
            for (std::size_t at = 0; at < gsm->size();) {
                std::size_t take = std::min(room, gsm->size() - at);
                if (at + take < gsm->size() && (*gsm)[at + take - 1] == kEscape) {
                    --take;
                }
                pieces.push_back(gsm->substr(at, take));
                at += take;
            }
        }
    } else {
        std::string octets;
        std::vector<std::string> characters;
        for (const char32_t c : CodePoints(text)) {
            std::string units;
            for (const char16_t unit : Utf16Units(c)) {
                units += static_cast<char>(unit >> 8);
                units += static_cast<char>(unit & 0xFF);
            }
            characters.push_back(units);
            octets += units;
        }
        if (octets.size() <= kUcs2OctetsInOne) {
            pieces.push_back(octets);
        } else {
            std::string piece;
            for (const std::string& units : characters) {
                if (piece.size() + units.size() > kUcs2OctetsInOne - kHeaderOctets) {
                    pieces.push_back(piece);
                    piece.clear();
                }
                piece += units;
            }
            pieces.push_back(piece);
        }
    }
    const bool concatenated = pieces.size() > 1;
    std::vector<std::string> pdus;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        Octets pdu;
        // The centre's address counts in octets (its type included), not in digits.
        const std::string centre = kCentre;
        pdu.Add(static_cast<unsigned>(1 + (centre.size() + 1) / 2));
        pdu.Add(0x91);
        pdu.AddSemiOctets(centre);
        pdu.Add(0x04 | (concatenated ? 0x40 : 0x00));  // SMS-DELIVER, no more messages
        const bool name = sender.find_first_not_of("+0123456789") != std::string::npos;
        if (name) {
            AddName(pdu, sender);
        } else {
            AddAddress(pdu, sender);
        }
        pdu.Add(0x00);               // protocol identifier
        pdu.Add(gsm ? 0x00 : 0x08);  // default alphabet or UCS-2
        AddStamp(pdu, stamp);
        const std::string& piece = pieces[i];
        const auto header = [&] {
            pdu.Add(kHeaderOctets - 1);
            pdu.Add(0x00);
            pdu.Add(0x03);
            pdu.Add(reference);
            pdu.Add(static_cast<unsigned>(pieces.size()));
            pdu.Add(static_cast<unsigned>(i + 1));
        };
        if (gsm) {
            // The header fills whole septets: the text starts after fill bits.
            const std::size_t headerSeptets = concatenated ? kHeaderSeptets : 0;
            pdu.Add(static_cast<unsigned>(headerSeptets + piece.size()));
            if (concatenated) {
                header();
            }
            pdu.AddSeptets(piece, concatenated ? kHeaderSeptets * 7 - kHeaderOctets * 8 : 0);
        } else {
            pdu.Add(static_cast<unsigned>((concatenated ? kHeaderOctets : 0) + piece.size()));
            if (concatenated) {
                header();
            }
            for (const char octet : piece) {
                pdu.Add(static_cast<unsigned char>(octet));
            }
        }
        pdus.push_back(pdu.Text());
    }
    return pdus;
}

}  // namespace sim
