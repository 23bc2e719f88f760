#pragma once

#include <windows.h>
// windows.h names the INI-file functions as the settings' operations are named.
#undef GetProfileString
#undef WriteProfileString
#undef GetProfileInt

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The program's settings key of one application and section, under the current user:
// HKCU\Software\Tolvane QP-715 Manager\<application>\<section>.
inline constexpr const wchar_t* kRegistryCompany = L"Software\\Tolvane QP-715 Manager";
std::wstring SettingsKeyPath(const std::string& application, const std::string& section);

// An open registry key, closed with the object.
class CRegistryKey {
  public:
    // Opens the key, creating it (and the keys above it) when create is set; Valid() tells.
    CRegistryKey(HKEY root, const std::wstring& path, bool create);
    ~CRegistryKey();
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    bool Valid() const { return m_key != nullptr; }

    struct Value {
        DWORD type = REG_NONE;
        std::vector<std::uint8_t> bytes;
    };
    // The value as stored, of whatever type and size; empty when it is missing.
    std::optional<Value> Read(const std::wstring& name) const;
    bool Write(const std::wstring& name, DWORD type, const void* bytes, DWORD size);
    void Delete(const std::wstring& name);

  private:
    HKEY m_key = nullptr;
};
