#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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
