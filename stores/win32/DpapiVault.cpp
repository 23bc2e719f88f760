/*
 * Keeps the APN password in the current user's registry settings key as a block protected by
 * CryptProtectData. Load reads the binary value, unprotects it into a system-allocated block that
 * CLocalBlob wipes and frees, and narrows the UTF-16 text. Store widens the password and protects
 * it before writing. Clear wide copies are wiped once they have been used.
 */
#include "stores/win32/DpapiVault.h"

#include <windows.h>

#include <wincrypt.h>

#include <cstring>

#include "base/win32/WideText.h"
#include "stores/Settings.h"
#include "stores/win32/RegistryKey.h"

namespace {

// The protected and unprotected blocks that the data protection allocates, wiped and freed.
class CLocalBlob {
  public:
    CLocalBlob() = default;
    // Wiping comes before LocalFree because the unprotected block holds the clear password.
    ~CLocalBlob() {
        if (blob.pbData != nullptr) {
            ::SecureZeroMemory(blob.pbData, blob.cbData);
            ::LocalFree(blob.pbData);
        }
    }
    CLocalBlob(const CLocalBlob&) = delete;
    CLocalBlob& operator=(const CLocalBlob&) = delete;

    DATA_BLOB blob{};
};

void Wipe(std::wstring& text) {
    ::SecureZeroMemory(text.data(), text.size() * sizeof(wchar_t));
}

}  // namespace

IPasswordVault::Result CDpapiVault::Load(std::string* password, std::stop_token) {
    const CRegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath(m_application, kSectionApn), true);
    if (!key.Valid()) {
        return Result::Unavailable;
    }
    auto stored = key.Read(Wide(kValuePassword));
    // A missing value, or one of any type other than REG_BINARY, counts as NotFound.
    if (!stored || stored->type != REG_BINARY) {
        return Result::NotFound;
    }
    DATA_BLOB in{static_cast<DWORD>(stored->bytes.size()), stored->bytes.data()};
    CLocalBlob out;
    if (!::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                              &out.blob)) {
        return Result::NotFound;
    }
    // A block of 10 bytes gives 5 characters; an odd trailing byte would be dropped.
    std::wstring text(out.blob.cbData / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), out.blob.pbData, text.size() * sizeof(wchar_t));
    *password = Narrow(text);
    Wipe(text);
    return Result::Ok;
}

IPasswordVault::Result CDpapiVault::Store(const std::string& password, std::stop_token) {
    CRegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath(m_application, kSectionApn), true);
    std::wstring text = Wide(password);
    DATA_BLOB in{static_cast<DWORD>(text.size() * sizeof(wchar_t)),
                 reinterpret_cast<BYTE*>(text.data())};
    CLocalBlob out;
    const bool protectedOk = ::CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr,
                                                CRYPTPROTECT_UI_FORBIDDEN, &out.blob) != FALSE;
    // The wipe comes before the result check, so the clear text is erased on both the success and
    // failure paths.
    Wipe(text);
    if (!protectedOk ||
        !key.Write(Wide(kValuePassword), REG_BINARY, out.blob.pbData, out.blob.cbData)) {
        return Result::Unavailable;
    }
    return Result::Ok;
}
