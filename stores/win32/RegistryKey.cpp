/*
 * Wraps one registry key opened with query and set rights. The constructor opens or creates the
 * key. When that fails, Read returns nullopt, Write returns false and Delete does nothing, so
 * callers need not check Valid first.
 */
#include "stores/win32/RegistryKey.h"

#include "base/win32/WideText.h"

// The path is relative to whatever root the key is later opened under: the company key, then the
// application, then the section, joined by backslashes.
std::wstring SettingsKeyPath(const std::string& application, const std::string& section) {
    return std::wstring(kRegistryCompany) + L"\\" + Wide(application) + L"\\" + Wide(section);
}

CRegistryKey::CRegistryKey(HKEY root, const std::wstring& path, bool create) {
    HKEY key = nullptr;
    const LONG result =
        create ? ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr)
               : ::RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
    // On failure m_key stays null, and every other member checks for that.
    if (result == ERROR_SUCCESS) {
        m_key = key;
    }
}

CRegistryKey::~CRegistryKey() {
    if (m_key != nullptr) {
        ::RegCloseKey(m_key);
    }
}

std::optional<CRegistryKey::Value> CRegistryKey::Read(const std::wstring& name) const {
    if (m_key == nullptr) {
        return std::nullopt;
    }
    Value value;
    DWORD size = 0;
    // The size first; a value that grows between the two calls is asked for again.
    for (LONG result =
             ::RegQueryValueExW(m_key, name.c_str(), nullptr, &value.type, nullptr, &size);
         ;) {
        if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) {
            return std::nullopt;
        }
        // A zero-length value is queried with a null buffer and comes back as an empty byte
        // vector.
        value.bytes.resize(size);
        result = ::RegQueryValueExW(m_key, name.c_str(), nullptr, &value.type,
                                    value.bytes.empty() ? nullptr : value.bytes.data(), &size);
        if (result == ERROR_SUCCESS) {
            // Shrinks the vector to the size actually written, which can be smaller than the size
            // first reported.
            value.bytes.resize(size);
            return value;
        }
        if (result != ERROR_MORE_DATA) {
            return std::nullopt;
        }
    }
}

bool CRegistryKey::Write(const std::wstring& name, DWORD type, const void* bytes, DWORD size) {
    return m_key != nullptr &&
           ::RegSetValueExW(m_key, name.c_str(), 0, type, static_cast<const BYTE*>(bytes), size) ==
               ERROR_SUCCESS;
}

void CRegistryKey::Delete(const std::wstring& name) {
    if (m_key != nullptr) {
        ::RegDeleteValueW(m_key, name.c_str());
    }
}
