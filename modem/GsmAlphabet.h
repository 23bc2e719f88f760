#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The GSM 7-bit default alphabet and its extension table, as short messages and USSD texts
// carry them.

// The septets packed into the octets, from the septet that starts fillBits bits in (the bits a
// user data header leaves before the text); nothing when the octets hold fewer septets.
std::optional<std::vector<std::uint8_t>> UnpackSeptets(const std::vector<std::uint8_t>& octets,
                                                       std::size_t fillBits, std::size_t septets);

// The septets (one character of the alphabet each, the escape 0x1B taking the next one from the
// extension table) as UTF-8. An escape to a code the extension table does not have shows the
// character of the main table, as the alphabet asks of a receiver.
std::string GsmToUtf8(const std::vector<std::uint8_t>& septets);

// The octets written as hexadecimal digits, two per octet (either case); nothing when a digit is
// not one or one is left over.
std::optional<std::vector<std::uint8_t>> HexOctets(std::string_view hex);

// UCS-2 text, two octets per unit with the high octet first (surrogate pairs passed on), as
// UTF-8; nothing when an octet is left over.
std::optional<std::string> Ucs2ToUtf8(const std::uint8_t* octets, std::size_t count);
