/*
 * Checks USSD codes before they go into AT+CUSD and turns a +CUSD answer line into a status and
 * UTF-8 text. ParseUssdAnswer splits the line into status, quoted text and optional coding scheme.
 * AlphabetOf maps the scheme to one of three alphabets. The text then goes to Ucs2Text, to a
 * hex-to-bytes path for 8-bit data, or to Gsm7Text, which reads it according to the module's
 * UssdTextForm. A text that cannot be decoded refuses the whole answer rather than giving one
 * without text.
 */
#include "modem/UssdText.h"

#include <cctype>
#include <vector>

#include "base/Utf8.h"
#include "modem/GsmAlphabet.h"

namespace {

constexpr std::size_t kMaxCode = 160;

enum class Alphabet { Gsm7, Data8, Ucs2 };

// The alphabet of a USSD's data coding scheme (the cell broadcast coding groups).
std::optional<Alphabet> AlphabetOf(int scheme) {
    // The parser reads up to three decimal digits, so values such as 300 reach this point and are
    // refused here.
    if (scheme < 0 || scheme > 0xFF) {
        return std::nullopt;
    }
    // The high nibble is the coding group: 0x48 gives group 4.
    const int group = scheme >> 4;
    if (scheme == 0x11) {
        return Alphabet::Ucs2;  // UCS-2 with the language before the text
    }
    // Groups 4 to 7 and 9 name the alphabet in the same bits (9's never say compressed).
    if ((group >= 0x04 && group <= 0x07) || group == 0x09) {
        if (scheme & 0x20) {
            return std::nullopt;  // compressed
        }
        // Bits 2 and 3 pick the alphabet. For 0x48, (0x48 >> 2) & 3 is 2, so UCS-2; 0x44 gives 1,
        // so 8-bit data. The reserved value 3 is read as 7-bit.
        const int alphabet = (scheme >> 2) & 0x03;
        return alphabet == 1 ? Alphabet::Data8 : alphabet == 2 ? Alphabet::Ucs2 : Alphabet::Gsm7;
    }
    if (group == 0x0F) {
        // 0xF4 has bit 2 set and is 8-bit data; 0xF0 is 7-bit.
        return (scheme & 0x04) ? Alphabet::Data8 : Alphabet::Gsm7;
    }
    // Every other group lands here, including the default 0x0F, whose group is 0.
    return Alphabet::Gsm7;
}

// Nothing when HexOctets cannot turn the digits into octets.
std::optional<std::string> Ucs2Text(std::string_view hex) {
    const auto octets = HexOctets(hex);
    if (!octets) {
        return std::nullopt;
    }
    return Ucs2ToUtf8(octets->data(), octets->size());
}

std::optional<std::string> Gsm7Text(std::string_view text, UssdTextForm form) {
    switch (form) {
        case UssdTextForm::Ira:
            return AsUtf8(text);
        case UssdTextForm::Gsm: {
            std::vector<std::uint8_t> septets;
            for (const char c : text) {
                // In the GSM set each byte is one septet, so a byte above 0x7F cannot be a
                // character and fails the whole text.
                if (static_cast<unsigned char>(c) > 0x7F) {
                    return std::nullopt;
                }
                septets.push_back(static_cast<std::uint8_t>(c));
            }
            return GsmToUtf8(septets);
        }
        case UssdTextForm::PackedHex: {
            const auto octets = HexOctets(text);
            if (!octets) {
                return std::nullopt;
            }
            // The septet count comes from the bit count. Seven octets are 56 bits and give 8
            // septets; three octets give 3 septets, and the 3 leftover bits are dropped.
            auto septets = UnpackSeptets(*octets, 0, octets->size() * 8 / 7);
            // Seven spare bits at the end are a carriage return, not an '@' (a filler).
            if (octets->size() % 7 == 0 && !septets->empty() && septets->back() == 0x0D) {
                septets->pop_back();
            }
            return GsmToUtf8(*septets);
        }
    }
    // Reached only for a form value outside the enum's three.
    return std::nullopt;
}

}  // namespace

bool IsUssdCode(std::string_view code) {
    if (code.empty() || code.size() > kMaxCode) {
        return false;
    }
    for (const char c : code) {
        // Going through unsigned char keeps std::isdigit defined for bytes above 0x7F.
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '*' && c != '#') {
            return false;
        }
    }
    return true;
}

std::optional<UssdAnswer> ParseUssdAnswer(std::string_view line, UssdTextForm form) {
    constexpr std::string_view kPrefix = "+CUSD:";
    if (line.substr(0, kPrefix.size()) != kPrefix) {
        return std::nullopt;
    }
    std::string_view rest = line.substr(kPrefix.size());
    while (!rest.empty() && rest.front() == ' ') {
        rest.remove_prefix(1);
    }
    // The status is one digit from 0 to 5, followed by the end of the line or a comma: "6" and
    // "12" are refused.
    if (rest.empty() || rest.front() < '0' || rest.front() > '5' ||
        (rest.size() > 1 && rest[1] != ',')) {
        return std::nullopt;
    }
    UssdAnswer answer;
    answer.status = rest.front() - '0';
    // A bare status is an answer whose text stays empty.
    if (rest.size() == 1) {
        return answer;
    }
    // The text runs from the first quote to the last one: a quote inside it is its own.
    rest.remove_prefix(2);
    const std::size_t open = rest.find('"');
    const std::size_t close = rest.rfind('"');
    // For 1,"abc",15 the rest is "abc",15: open is 0, close is 4, the text is abc and after is
    // ",15". A lone quote gives close 0 and is refused.
    if (open != 0 || close == 0 || close == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view text = rest.substr(1, close - 1);
    std::string_view after = rest.substr(close + 1);
    int scheme = 0x0F;  // without one, the default alphabet
    if (!after.empty()) {
        // A comma and one to three digits: ",15" passes, ",1234" and ",x" do not.
        if (after.front() != ',' || after.size() < 2 || after.size() > 4) {
            return std::nullopt;
        }
        scheme = 0;
        for (const char c : after.substr(1)) {
            if (!std::isdigit(static_cast<unsigned char>(c))) {
                return std::nullopt;
            }
            // Decimal, so 72 gives 0x48, which is UCS-2.
            scheme = scheme * 10 + (c - '0');
        }
    }
    const auto alphabet = AlphabetOf(scheme);
    if (!alphabet) {
        return std::nullopt;
    }
    switch (*alphabet) {
        case Alphabet::Ucs2:
            answer.text = Ucs2Text(text);
            break;
        case Alphabet::Data8: {
            const auto octets = HexOctets(text);
            if (octets) {
                // The octets are taken as 8-bit bytes and handed to AsUtf8; invalid hex digits
                // leave the text empty.
                answer.text = AsUtf8(std::string(octets->begin(), octets->end()));
            }
            break;
        }
        case Alphabet::Gsm7:
            answer.text = Gsm7Text(text, form);
            break;
    }
    // Any decoding failure refuses the answer as a whole.
    if (!answer.text) {
        return std::nullopt;
    }
    return answer;
}
