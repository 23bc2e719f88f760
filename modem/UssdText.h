#pragma once

#include <optional>
#include <string>
#include <string_view>

// USSD: the codes a user may send and the network's answers (+CUSD) as the module reports them.

// A code that may stand in AT+CUSD: digits, '*' and '#' only, 1 to 160 of them (nothing else
// can end the command or add one).
bool IsUssdCode(std::string_view code);

// How the module writes an answer's text in 7-bit or 8-bit coding: in the character set chosen
// with AT+CSCS ("GSM": one byte per character of the 7-bit alphabet; "IRA": ASCII), or as the
// septets packed into octets, in hexadecimal, as some modules give it whatever the set.
enum class UssdTextForm { Gsm, Ira, PackedHex };

struct UssdAnswer {
    // 0: no further action, 1: the network waits for a reply, 2: ended by the network,
    // 3: another client answered, 4: not supported, 5: the network timed out.
    int status = 0;
    std::optional<std::string> text;  // UTF-8; nothing when the answer carries none
};

// A "+CUSD: <m>[,"<str>"[,<dcs>]]" line; nothing when it is none or its text cannot be read.
// UCS-2 texts come as hexadecimal digits, four for each UTF-16 unit.
std::optional<UssdAnswer> ParseUssdAnswer(std::string_view line, UssdTextForm form);
