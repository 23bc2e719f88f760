// The helpers that take the module's answers apart and the one that builds commands from
// outside values, fed arbitrary text.
//
// Input: the first byte picks a command pattern, the rest up to the first NUL is the value,
// after it an answer line and a prefix (split at the next NUL).

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/Utf8.h"
#include "modem/AtCommand.h"
#include "modem/ResponseFields.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::size_t CountOf(std::string_view text, char c) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

void CheckFormat(std::string_view pattern, std::string_view value) {
    const auto command = FormatAtCommand(pattern, value);
    if (!command) {
        return;
    }
    // Never over the module's command size, and the value adds no quote, CR or LF.
    Require(command->size() <= kMaxFormattedCommand);
    for (const char c : {'"', '\r', '\n'}) {
        Require(CountOf(*command, c) == CountOf(pattern, c));
    }
    Require(IsSafeAtValue(value));
    const std::size_t at = pattern.find("%S");
    Require(command->compare(0, at, pattern.substr(0, at)) == 0 &&
            command->compare(at, value.size(), value) == 0);
}

// ReadNumber against a plain reading: the digit run, saturated to the int range.
void CheckNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        ++i;
    }
    const std::size_t first = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    std::string_view digits = text.substr(first, i - first);
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    long long expected = 0;
    if (digits.size() > 10) {
        expected = negative ? INT_MIN : INT_MAX;
    } else {
        for (const char d : digits) {
            expected = expected * 10 + (d - '0');
        }
        expected = std::clamp(negative ? -expected : expected, static_cast<long long>(INT_MIN),
                              static_cast<long long>(INT_MAX));
    }
    const int number = ReadNumber(text);
    Require(number == expected);
    for (const int level :
         {LevelOfSignalQuality(number), LevelOfRscp(number), LevelOfRsrp(number)}) {
        Require(level >= 0 && level <= 5);
    }
}

void CheckFields(std::string_view line, std::string_view prefix) {
    const auto fields = SplitFields(line);
    std::size_t total = 0;
    for (const std::string& field : fields) {
        Require(!field.empty() && field.find_first_of(":,") == std::string::npos);
        total += field.size();
    }
    Require(total == line.size() - CountOf(line, ':') - CountOf(line, ','));
    Require(Field(fields, 0) == nullptr && Field(fields, fields.size() + 1) == nullptr);
    if (!prefix.empty()) {
        const std::string value = GetValueAfter(line, prefix);
        Require(value.find(',') == std::string::npos);
        Require(value.empty() || line.find(value) != std::string_view::npos);
    }
}

void CheckText(std::string_view bytes) {
    Require(CharacterCount(bytes) <= bytes.size());
    // Nothing raw reaches the screen: no C0 control, no DEL, no C1 control (C2 80 to C2 9F).
    const std::string shown = DisplayText(bytes);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto byte = static_cast<unsigned char>(shown[i]);
        Require(byte >= 0x20 && byte != 0x7F);
        Require(!(byte == 0xC2 && i + 1 < shown.size() &&
                  static_cast<unsigned char>(shown[i + 1]) < 0xA0));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static const std::string_view kPatterns[] = {
        "AT+CGDCONT=1,\"IPV4V6\",\"%S\"\r\n",
        "AT^SICS=0,apn,\"%S\"\r\n",
        "AT^SICS=0,user,\"%S\"\r\n",
        "AT^SICS=0,passwd,\"%S\"\r\n",
        "AT+CPIN=\"%S\"\r\n",
    };
    const std::string_view pattern = kPatterns[data[0] % std::size(kPatterns)];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = std::min(rest.find('\0'), rest.size());
    const std::string_view value = rest.substr(0, cut);
    const std::string_view tail = rest.substr(std::min(cut + 1, rest.size()));
    const std::size_t cut2 = std::min(tail.find('\0'), tail.size());
    const std::string_view line = tail.substr(0, cut2);
    const std::string_view prefix = tail.substr(std::min(cut2 + 1, tail.size()));

    CheckFormat(pattern, value);
    if (IsSimCode(value)) {
        Require(FormatAtCommand("AT+CPIN=\"%S\"\r\n", value).has_value());
    }
    CheckNumber(value);
    CheckNumber(line);
    CheckFields(line, prefix);
    CheckText(value);
    return 0;
}
