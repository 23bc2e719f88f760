/*
 * Helpers that take the module's answer lines apart: SplitFields cuts a line into fields, which
 * Field and GetValueAfter read, ReadNumber turns text into an int without overflowing, Trimmed
 * strips blanks and tabs, and the LevelOf functions map a signal reading to a level 0 to 5.
 */
#include "modem/ResponseFields.h"

#include <cctype>
#include <climits>

std::vector<std::string> SplitFields(std::string_view line, std::string_view delimiters) {
    std::vector<std::string> fields;
    std::size_t pos = line.find_first_not_of(delimiters);
    while (pos != std::string_view::npos) {
        const std::size_t end = line.find_first_of(delimiters, pos);
        // With no delimiter left, substr with npos takes the rest of the line.
        fields.emplace_back(line.substr(pos, end == std::string_view::npos ? end : end - pos));
        // Skips the whole run of delimiters, so ",a,,b" gives only "a" and "b".
        pos = end == std::string_view::npos ? end : line.find_first_not_of(delimiters, end);
    }
    return fields;
}

const std::string* Field(const std::vector<std::string>& fields, std::size_t n) {
    // Fields count from 1, so n of 0 also gives nullptr.
    return n >= 1 && n <= fields.size() ? &fields[n - 1] : nullptr;
}

std::string GetValueAfter(std::string_view line, std::string_view prefix) {
    const std::size_t at = line.find(prefix);
    if (at == std::string_view::npos) {
        return {};
    }
    // For "+CREG: 0,1" with prefix "+CREG:" the result is " 0", blank kept, since only commas cut
    // here.
    const auto fields = SplitFields(line.substr(at + prefix.size()), ",");
    return fields.empty() ? std::string() : fields.front();
}

int ReadNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulates in long long and caps at INT_MAX + 1, so a long digit run cannot overflow and
    // still lands outside int.
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) {
            value = static_cast<long long>(INT_MAX) + 1;  // saturate; stays out of every table
        }
    }
    value = negative ? -value : value;
    // Negation then clamping gives "-2147483648" exactly INT_MIN, while "99999999999" becomes
    // INT_MAX and its negative INT_MIN.
    return static_cast<int>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

int LevelOfSignalQuality(int value) {
    // Six values per level: 17 gives 3, 31 gives 5.
    if (value >= 26 && value <= 31)
        return 5;
    if (value >= 20 && value <= 25)
        return 4;
    if (value >= 14 && value <= 19)
        return 3;
    if (value >= 8 && value <= 13)
        return 2;
    if (value >= 2 && value <= 7)
        return 1;
    return 0;  // 99 (unknown), 0, 1 and everything out of range
}

int LevelOfRscp(int dbm) {
    // Thresholds are tested from weakest up, so the first that holds decides: -95 dBm passes -101,
    // is at most -91, gives 2.
    if (dbm <= -110)
        return 0;
    if (dbm <= -101)
        return 1;
    if (dbm <= -91)
        return 2;
    if (dbm <= -76)
        return 3;
    if (dbm <= -50)
        return 4;
    return 5;
}

int LevelOfRsrp(int dbm) {
    // Same scheme on other limits: -100 dBm is above -106 and at most -91, giving 3.
    if (dbm <= -126)
        return 0;
    if (dbm <= -113)
        return 1;
    if (dbm <= -106)
        return 2;
    if (dbm <= -91)
        return 3;
    if (dbm <= -70)
        return 4;
    return 5;
}

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    // find_last_not_of cannot fail here, since a non-blank was found at first.
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}
