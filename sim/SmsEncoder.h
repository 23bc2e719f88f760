#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a network sends to the simulated module: short messages as SMS-DELIVER PDUs (in the
// GSM 7-bit default alphabet when the text fits it, UCS-2 otherwise, in concatenated parts when
// it is too long for one) and USSD texts in the module's character set. Written from the
// message formats themselves, apart from the program's decoder, so that each checks the other.
namespace sim {

// The service centre's time stamp: local time and its distance from UTC.
struct SmsStamp {
    int year = 2026;  // 2000 to 2099
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int zoneMinutes = 0;  // east of UTC, a multiple of 15
};

// The PDUs (hexadecimal, the service centre's address first, as +CMGL lists them) that carry
// the UTF-8 text from the sender: one, or the parts of a concatenated message under this
// reference (8 bits). A sender with a letter in it is a name, otherwise a number ("+" for an
// international one).
std::vector<std::string> EncodeSmsDeliver(const std::string& sender, const std::string& text,
                                          const SmsStamp& stamp, std::uint8_t reference);

// The text's characters in the GSM 7-bit default alphabet, one byte each (an escape byte before
// a character of the extension table); nothing when a character is in neither table.
std::optional<std::string> ToGsmAlphabet(const std::string& text);

// The text as UCS-2 in hexadecimal, four digits per UTF-16 unit (surrogate pairs for what lies
// beyond the first plane).
std::string ToUcs2Hex(const std::string& text);

}  // namespace sim
