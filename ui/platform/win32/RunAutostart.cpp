#include "ui/platform/win32/RunAutostart.h"

#include "base/win32/WideText.h"
#include "stores/win32/RegistryKey.h"

CRunAutostart::CRunAutostart(std::string program, std::vector<std::string> arguments) {
    if (program.empty()) {
        return;
    }
    // A Windows path holds no '"': in quotes, spaces in it stay within the program's name.
    m_commandLine = L"\"" + Wide(program) + L"\"";
    for (const std::string& argument : arguments) {
        m_commandLine += L" " + Wide(argument);
    }
}

bool CRunAutostart::IsOn() {
    const CRegistryKey run(HKEY_CURRENT_USER, kRunKey, false);
    const auto value = run.Read(kValueName);
    if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) {
        return false;
    }
    // The first byte of an approval is even while the entry is on, odd once switched off.
    const CRegistryKey approved(HKEY_CURRENT_USER, kApprovedKey, false);
    const auto approval = approved.Read(kValueName);
    return !approval || approval->bytes.empty() || (approval->bytes[0] & 1) == 0;
}

std::optional<std::string> CRunAutostart::Set(bool on) {
    // Whatever the user chose in Task Manager before, the box's choice is the one that counts.
    CRegistryKey(HKEY_CURRENT_USER, kApprovedKey, false).Delete(kValueName);
    CRegistryKey run(HKEY_CURRENT_USER, kRunKey, on);
    if (!on) {
        run.Delete(kValueName);
        return std::nullopt;
    }
    const auto size = static_cast<DWORD>((m_commandLine.size() + 1) * sizeof(wchar_t));
    if (m_commandLine.empty() || !run.Write(kValueName, REG_SZ, m_commandLine.c_str(), size)) {
        return "The value \"QP-715 Manager\" cannot be written under HKEY_CURRENT_USER\\" +
               Narrow(kRunKey) + ".";
    }
    return std::nullopt;
}

std::string RunningProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            return Narrow(path);
        }
        path.resize(path.size() * 2);  // cut short: a longer path
    }
}
