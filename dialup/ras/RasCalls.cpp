#include "dialup/ras/RasCalls.h"

#include <windows.h>

#include <ras.h>
#include <raserror.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <vector>

#include "base/win32/WideText.h"
#include "dialup/ras/RasList.h"

namespace rascalls {
namespace {

// RAS calls its notifier without any object: the one dial of the process is kept here. The lock
// guards these values only; no RAS call and no notice is made while it is held, since RAS may
// wait for a notice in progress (RasHangUpW does) and a notice may come while RAS is called. A
// notice waits until the dial has returned its handle, and a hang-up until a notice being passed
// on has returned, so that no notice follows the hang-up.
std::mutex g_mutex;
std::condition_variable g_changed;
Notifier g_notifier = nullptr;
HRASCONN g_connection = nullptr;
bool g_dialReturning = false;  // RasDialW has not returned the dial's handle yet
int g_noticesPassing = 0;
thread_local bool t_passingNotice = false;

void WINAPI OnRasDial(UINT message, RASCONNSTATE state, DWORD error) {
    Notifier notifier = nullptr;
    {
        std::unique_lock lock(g_mutex);
        g_changed.wait(lock, [] { return !g_dialReturning; });
        if (g_notifier == nullptr || g_connection == nullptr) {
            return;  // a dial that has been hung up
        }
        notifier = g_notifier;
        ++g_noticesPassing;
    }
    t_passingNotice = true;
    notifier(message, static_cast<unsigned>(state), error);
    t_passingNotice = false;
    {
        std::lock_guard lock(g_mutex);
        --g_noticesPassing;
    }
    g_changed.notify_all();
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
    fields->dwType = RASET_Phone;  // RAS refuses an entry without its type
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
    {
        std::lock_guard lock(g_mutex);
        g_notifier = notifier;
        g_connection = nullptr;
        g_dialReturning = true;
    }
    HRASCONN connection = nullptr;
    const DWORD result =
        ::RasDialW(nullptr, nullptr, &dial, 0, reinterpret_cast<LPVOID>(&OnRasDial), &connection);
    ::SecureZeroMemory(dial.szPassword, sizeof dial.szPassword);
    {
        std::lock_guard lock(g_mutex);
        g_connection = connection;
        g_dialReturning = false;
        *handle = reinterpret_cast<std::uintptr_t>(connection);
    }
    g_changed.notify_all();
    return result;
}

unsigned HangUp(std::uintptr_t handle) {
    const auto connection = reinterpret_cast<HRASCONN>(handle);
    bool ours = false;
    {
        std::lock_guard lock(g_mutex);
        ours = connection != nullptr && connection == g_connection;
        if (ours) {
            g_connection = nullptr;  // the dial's notices from now on are dropped
        }
    }
    const DWORD result = ::RasHangUpW(connection);
    std::unique_lock lock(g_mutex);
    if (result != 0 && ours && g_connection == nullptr) {
        g_connection = connection;  // refused: the connection goes on
    }
    if (!t_passingNotice) {
        g_changed.wait(lock, [] { return g_noticesPassing == 0; });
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

std::uintptr_t FindConnection(const std::string& entryName) {
    const std::wstring name = Wide(entryName);
    const auto connections = RasList<RASCONNW>(::RasEnumConnectionsW);
    for (const RASCONNW& connection : connections.value_or(std::vector<RASCONNW>{})) {
        if (::CompareStringOrdinal(connection.szEntryName, -1, name.c_str(), -1, TRUE) ==
            CSTR_EQUAL) {
            return reinterpret_cast<std::uintptr_t>(connection.hrasconn);
        }
    }
    return 0;
}

bool HasModem(const std::string& deviceName) {
    const std::wstring name = Wide(deviceName);
    const auto devices = RasList<RASDEVINFOW>(::RasEnumDevicesW);
    for (const RASDEVINFOW& device : devices.value_or(std::vector<RASDEVINFOW>{})) {
        if (std::wcscmp(device.szDeviceType, RASDT_Modem) == 0 &&
            std::wcsncmp(device.szDeviceName, name.c_str(), RAS_MaxDeviceName + 1) == 0) {
            return true;
        }
    }
    return false;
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
    if (::RasGetErrorStringW(code, text, 256) == 0) {
        text[255] = L'\0';  // a text that fills the buffer need not end in a zero
        if (text[0] != L'\0') {
            return Narrow(text);
        }
    }
    // RAS has texts for its own codes only; a Win32 code has the system's.
    LPWSTR system = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPWSTR>(&system), 0, nullptr);
    if (length == 0 || system == nullptr) {
        return std::nullopt;
    }
    std::wstring said(system, length);
    ::LocalFree(system);
    said.erase(said.find_last_not_of(L" \r\n\t") + 1);
    if (said.empty()) {
        return std::nullopt;
    }
    return Narrow(said);
}

}  // namespace rascalls
