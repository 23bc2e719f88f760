/*
 * Maps the profile interface onto the current user's registry. Each call opens the section's key
 * afresh, reads or writes one value, and closes the key when the local CRegistryKey goes out of
 * scope. Strings are stored as NUL-terminated UTF-16 REG_SZ and numbers as 4-byte REG_DWORD. A
 * stored value of the wrong type or size yields the caller's fallback.
 */
#include "stores/win32/RegistryProfile.h"

#include <cstring>

#include "base/win32/WideText.h"
#include "stores/win32/RegistryKey.h"

std::string CRegistryProfile::GetProfileString(const std::string& section, const std::string& value,
                                               const std::string& fallback) {
    // Reads create the keys, as the settings have always done.
    const CRegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath(m_application, section), true);
    const auto stored = key.Read(Wide(value));
    if (!stored || stored->type != REG_SZ) {
        return fallback;
    }
    // Whole UTF-16 units only, up to the first NUL: a value need not be terminated.
    std::wstring text(stored->bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), stored->bytes.data(), text.size() * sizeof(wchar_t));
    text.resize(std::wcslen(text.c_str()));
    return Narrow(text);
}

bool CRegistryProfile::WriteProfileString(const std::string& section, const std::string& value,
                                          const std::string& text) {
    CRegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath(m_application, section), true);
    const std::wstring wide = Wide(text);
    // The size counts the terminating NUL, so "ab" is stored as 6 bytes.
    return key.Write(Wide(value), REG_SZ, wide.c_str(),
                     static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

unsigned CRegistryProfile::GetProfileInt(const std::string& section, const std::string& value,
                                         unsigned fallback) {
    const CRegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath(m_application, section), true);
    const auto stored = key.Read(Wide(value));
    // A value typed REG_DWORD but not exactly 4 bytes long also falls back, so the memcpy below
    // never reads past the stored data.
    if (!stored || stored->type != REG_DWORD || stored->bytes.size() != sizeof(DWORD)) {
        return fallback;
    }
    DWORD number = 0;
    std::memcpy(&number, stored->bytes.data(), sizeof number);
    return number;
}

bool CRegistryProfile::WriteProfileInt(const std::string& section, const std::string& value,
                                       unsigned number) {
    CRegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath(m_application, section), true);
    const DWORD stored = number;
    return key.Write(Wide(value), REG_DWORD, &stored, sizeof stored);
}

void CRegistryProfile::DeleteProfileValue(const std::string& section, const std::string& value) {
    // Deleting never creates the key: when the section is missing, the key is invalid and Delete
    // does nothing.
    CRegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath(m_application, section), false);
    key.Delete(Wide(value));
}
