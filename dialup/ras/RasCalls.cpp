#include "dialup/ras/RasCalls.h"

#include <windows.h>

#include <ras.h>
#include <raserror.h>

#include <atomic>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <vector>

#include "base/win32/WideText.h"

namespace rascalls {
namespace {

// RAS calls its notifier without any object: the one dial of the process is kept here. The lock
// is held while a notice is passed on, so that a dial's handle is stored before its first notice
// and no notice follows a hang-up's return. It is recursive: the notifier itself hangs up after
// an error.
std::recursive_mutex g_mutex;
Notifier g_notifier = nullptr;
HRASCONN g_connection = nullptr;

void WINAPI OnRasDial(UINT message, RASCONNSTATE state, DWORD error) {
    std::lock_guard lock(g_mutex);
    if (g_notifier != nullptr && g_connection != nullptr) {
        g_notifier(message, static_cast<unsigned>(state), error);
    }
}

// Copies the text, in UTF-16, into a fixed field of a RAS record; false when it does not fit
// with its zero.
template <std::size_t N>
bool CopyField(WCHAR (&field)[N], const std::string& text) {
    std::wstring wide = Wide(text);
    const bool fits = wide.size() < N;
    if (fits) {
        std::wmemcpy(field, wide.c_str(), wide.size() + 1);
    }
    ::SecureZeroMemory(wide.data(), wide.size() * sizeof(wchar_t));  // it may be the password
    return fits;
}

}  // namespace

unsigned SetEntryProperties(const std::string& entryName, const RasEntry& entry) {
    DWORD size = 0;
    ::RasGetEntryPropertiesW(nullptr, L"", nullptr, &size, nullptr, nullptr);
    // A RAS that reports no size (or an older, smaller record) gets the record these headers know.
    std::vector<std::uint8_t> record(std::max<std::size_t>(size, sizeof(RASENTRYW)));
    auto* fields = reinterpret_cast<RASENTRYW*>(record.data());
    fields->dwSize = size >= sizeof(RASENTRYW) ? size : sizeof(RASENTRYW);
    fields->dwfOptions = entry.options;
    fields->dwfOptions2 = entry.options2;
    fields->dwfNetProtocols = entry.netProtocols;
    fields->dwFramingProtocol = entry.framingProtocol;
    fields->dwIdleDisconnectSeconds = entry.idleDisconnectSeconds;
    if (!CopyField(fields->szLocalPhoneNumber, entry.localPhoneNumber) ||
        !CopyField(fields->szDeviceType, entry.deviceType) ||
        !CopyField(fields->szDeviceName, entry.deviceName)) {
        return ERROR_INVALID_PARAMETER;
    }
    return ::RasSetEntryPropertiesW(nullptr, Wide(entryName).c_str(), fields, fields->dwSize,
                                    nullptr, 0);
}

unsigned Dial(const RasDialParams& params, Notifier notifier, std::atomic<std::uintptr_t>* handle) {
    RASDIALPARAMSW dial{};
    dial.dwSize = sizeof dial;
    if (!CopyField(dial.szEntryName, params.entryName) ||
        !CopyField(dial.szPhoneNumber, params.phoneNumber) ||
        !CopyField(dial.szCallbackNumber, params.callbackNumber) ||
        !CopyField(dial.szUserName, params.userName) ||
        !CopyField(dial.szPassword, params.password) || !CopyField(dial.szDomain, params.domain)) {
        ::SecureZeroMemory(dial.szPassword, sizeof dial.szPassword);
        return ERROR_INVALID_PARAMETER;
    }
    std::lock_guard lock(g_mutex);
    HRASCONN connection = nullptr;
    g_notifier = notifier;
    const DWORD result =
        ::RasDialW(nullptr, nullptr, &dial, 0, reinterpret_cast<LPVOID>(&OnRasDial), &connection);
    ::SecureZeroMemory(dial.szPassword, sizeof dial.szPassword);
    g_connection = connection;
    *handle = reinterpret_cast<std::uintptr_t>(connection);
    return result;
}

unsigned HangUp(std::uintptr_t handle) {
    std::lock_guard lock(g_mutex);
    const DWORD result = ::RasHangUpW(reinterpret_cast<HRASCONN>(handle));
    if (result == 0 && reinterpret_cast<HRASCONN>(handle) == g_connection) {
        g_connection = nullptr;
    }
    return result;
}

unsigned GetConnectStatus(std::uintptr_t handle, unsigned* state) {
    RASCONNSTATUSW status{};
    status.dwSize = sizeof status;
    const DWORD result = ::RasGetConnectStatusW(reinterpret_cast<HRASCONN>(handle), &status);
    *state = result == 0 ? static_cast<unsigned>(status.rasconnstate) : 0;
    return result;
}

unsigned GetConnectionStatistics(std::uintptr_t handle, std::uint32_t* sent,
                                 std::uint32_t* received, std::uint32_t* durationMs) {
    RAS_STATS stats{};
    stats.dwSize = sizeof stats;
    const DWORD result = ::RasGetConnectionStatistics(reinterpret_cast<HRASCONN>(handle), &stats);
    if (result == 0) {
        *sent = stats.dwBytesXmited;
        *received = stats.dwBytesRcved;
        *durationMs = stats.dwConnectDuration;
    }
    return result;
}

std::optional<std::string> GetErrorString(unsigned code) {
    WCHAR text[256] = {};
    if (::RasGetErrorStringW(code, text, 256) != 0) {
        return std::nullopt;
    }
    text[255] = L'\0';  // a text that fills the buffer need not end in a zero
    if (text[0] == L'\0') {
        return std::nullopt;
    }
    return Narrow(text);
}

}  // namespace rascalls
