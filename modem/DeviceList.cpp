/*
 * Reads a USB hardware id into vendor, product and optional interface numbers, taking its parts
 * from the front of the text in a fixed order; each helper shortens the remaining text only when
 * it succeeds.
 */
#include "modem/DeviceList.h"

#include <cctype>
#include <charconv>

namespace {

// Takes the text (in any letter case) from the front of rest.
bool Take(std::string_view* rest, std::string_view text) {
    if (rest->size() < text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the input is upper-cased, so each expected text must be written in capitals.
        if (std::toupper(static_cast<unsigned char>((*rest)[i])) != text[i]) {
            return false;
        }
    }
    rest->remove_prefix(text.size());
    return true;
}

// Takes exactly digits hexadecimal digits from the front of rest.
bool TakeHex(std::string_view* rest, std::size_t digits, unsigned* value) {
    if (rest->size() < digits) {
        return false;
    }
    const char* end = rest->data() + digits;
    // Requiring stop to reach end rejects a field like "1E2G", where parsing halts early.
    const auto [stop, error] = std::from_chars(rest->data(), end, *value, 16);
    if (error != std::errc() || stop != end) {
        return false;
    }
    rest->remove_prefix(digits);
    return true;
}

}  // namespace

std::optional<UsbFunction> UsbFunctionOfHardwareId(std::string_view id) {
    UsbFunction function;
    if (!Take(&id, "USB\\VID_") || !TakeHex(&id, 4, &function.vendorId) || !Take(&id, "&PID_") ||
        !TakeHex(&id, 4, &function.productId)) {
        return std::nullopt;
    }
    unsigned revision = 0;
    // The revision is optional, and its digits are checked and then dropped.
    if (Take(&id, "&REV_") && !TakeHex(&id, 4, &revision)) {
        return std::nullopt;
    }
    if (unsigned number = 0; Take(&id, "&MI_")) {
        if (!TakeHex(&id, 2, &number)) {
            return std::nullopt;
        }
        function.interfaceNumber = number;
    }
    // Trailing text, as in "...&MI_02X", rejects the whole id.
    if (!id.empty()) {
        return std::nullopt;
    }
    return function;
}
