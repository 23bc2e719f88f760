/*
 * Reads back the current user's Run value and approval value, under the key and value names
 * CRunAutostart gives, and writes an approval whose first byte the caller picks.
 */
#include "tests/ui/win32/RunValue.h"

#include "base/win32/WideText.h"
#include "stores/win32/RegistryKey.h"
#include "ui/platform/win32/RunAutostart.h"

std::optional<std::string> RunValue() {
    const auto value = CRegistryKey(HKEY_CURRENT_USER, CRunAutostart::kRunKey, false)
                           .Read(CRunAutostart::kValueName);
    if (!value || value->type != REG_SZ || value->bytes.size() < sizeof(wchar_t)) {
        return std::nullopt;
    }
    // The stored text ends in a null, which the -1 drops: 10 bytes give 4 characters; the size
    // check above keeps the count from going below zero.
    return Narrow(std::wstring(reinterpret_cast<const wchar_t*>(value->bytes.data()),
                               value->bytes.size() / sizeof(wchar_t) - 1));
}

void SetStartupApproval(std::uint8_t first) {
    const std::uint8_t approval[12] = {first};
    CRegistryKey(HKEY_CURRENT_USER, CRunAutostart::kApprovedKey, true)
        .Write(CRunAutostart::kValueName, REG_BINARY, approval, sizeof approval);
}

bool HasStartupApproval() {
    return CRegistryKey(HKEY_CURRENT_USER, CRunAutostart::kApprovedKey, false)
        .Read(CRunAutostart::kValueName)
        .has_value();
}
