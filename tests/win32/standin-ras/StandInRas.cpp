// A stand-in for rasapi32.dll in the tests (Wine has RAS only as stubs): it plays RAS's part
// over the modem's data port, a COM port that Wine maps to the Linux els62-sim's data port
// (named in QP715_STANDIN_RAS_PORT). It keeps the phone book in memory, dials the entry's number
// with ATD and reports RAS's steps to the notifier on a thread of its own, follows the line
// until NO CARRIER or the hang-up, and counts bytes at a rate from QP715_STANDIN_RAS_RATE,
// starting at QP715_STANDIN_RAS_BASE (RAS's 32-bit counters wrap). Real RAS is not exercised.

#include <windows.h>

#include <ras.h>
#include <raserror.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void Write(HANDLE port, const std::string& bytes) {
    DWORD written = 0;
    ::WriteFile(port, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// One dial and its line; the port is let go when the last of the dial's thread and the
// phone book's record goes.
struct Connection {
    std::atomic<RASCONNSTATE> state{RASCS_OpenPort};
    HANDLE port = INVALID_HANDLE_VALUE;
    Clock::time_point connectedAt;
    std::atomic<bool> hangUp{false};
    std::thread thread;

    ~Connection() {
        if (port == INVALID_HANDLE_VALUE) {
            return;
        }
        // Dropping DTR ends the call on a real line; a pseudo-terminal has none, so the module
        // is also told in words.
        ::EscapeCommFunction(port, CLRDTR);
        ::Sleep(20);
        Write(port, "+++");
        ::Sleep(20);
        Write(port, "ATH\r");
        ::CloseHandle(port);
    }
};

std::mutex g_mutex;
std::map<std::wstring, std::vector<std::uint8_t>> g_phonebook;
std::map<HRASCONN, std::shared_ptr<Connection>> g_connections;
std::uintptr_t g_nextHandle = 0x100;

std::uint64_t Setting(const wchar_t* name) {
    wchar_t text[32] = {};
    if (::GetEnvironmentVariableW(name, text, 32) == 0) {
        return 0;
    }
    return std::wcstoull(text, nullptr, 10);
}

// What the port says until one of the words comes, the line is hung up, or the time is up.
std::string WaitFor(Connection& link, const std::vector<std::string>& words, DWORD limitMs) {
    std::string text;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    while (!link.hangUp && Clock::now() < deadline) {
        char buffer[256];
        DWORD got = 0;
        if (!::ReadFile(link.port, buffer, sizeof buffer, &got, nullptr)) {
            return "GONE";
        }
        text.append(buffer, got);
        for (const auto& word : words) {
            if (text.find(word) != std::string::npos) {
                return word;
            }
        }
    }
    return {};
}

void Dial(std::shared_ptr<Connection> link, std::wstring number, RASDIALFUNC notify) {
    const auto step = [&](RASCONNSTATE state, DWORD error = 0) {
        link->state = error != 0 ? RASCS_Disconnected : state;
        if (!link->hangUp) {
            notify(0, state, error);
        }
        return error == 0 && !link->hangUp;
    };
    if (!step(RASCS_OpenPort)) {
        return;
    }
    wchar_t port[64] = {};
    ::GetEnvironmentVariableW(L"QP715_STANDIN_RAS_PORT", port, 64);
    link->port =
        ::CreateFileW(port, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (link->port == INVALID_HANDLE_VALUE) {
        step(RASCS_OpenPort, ERROR_PORT_NOT_AVAILABLE);
        return;
    }
    COMMTIMEOUTS timeouts{MAXDWORD, MAXDWORD, 100, 0, 0};  // a read waits at most 100 ms
    ::SetCommTimeouts(link->port, &timeouts);
    ::EscapeCommFunction(link->port, SETDTR);  // refused on a pseudo-terminal: tolerated
    if (!step(RASCS_PortOpened) || !step(RASCS_ConnectDevice)) {
        return;
    }
    Write(link->port, "ATD" + std::string(number.begin(), number.end()) + "\r");
    const std::string answer = WaitFor(*link, {"CONNECT", "NO CARRIER", "BUSY", "ERROR"}, 10000);
    if (answer != "CONNECT") {
        step(RASCS_ConnectDevice, answer == "BUSY"         ? ERROR_LINE_BUSY
                                  : answer == "NO CARRIER" ? ERROR_NO_CARRIER
                                  : answer.empty()         ? ERROR_NO_ANSWER
                                                           : ERROR_FROM_DEVICE);
        return;
    }
    for (const RASCONNSTATE state : {RASCS_DeviceConnected, RASCS_AllDevicesConnected,
                                     RASCS_Authenticate, RASCS_Authenticated}) {
        if (!step(state)) {
            return;
        }
    }
    link->connectedAt = Clock::now();
    if (!step(RASCS_Connected)) {
        return;
    }
    // Up until the module drops the carrier or the line is hung up; RAS tells of neither.
    while (!link->hangUp && WaitFor(*link, {"NO CARRIER"}, 200).empty()) {
    }
    link->state = RASCS_Disconnected;
}

Connection* Find(HRASCONN handle) {  // g_mutex held
    const auto found = g_connections.find(handle);
    return found == g_connections.end() ? nullptr : found->second.get();
}

}  // namespace

extern "C" {

DWORD WINAPI RasGetEntryPropertiesW(LPCWSTR, LPCWSTR entry, LPRASENTRYW record, LPDWORD size,
                                    LPBYTE, LPDWORD) {
    std::lock_guard lock(g_mutex);
    const auto found = g_phonebook.find(entry ? entry : L"");
    const DWORD needed =
        found == g_phonebook.end() ? sizeof(RASENTRYW) : static_cast<DWORD>(found->second.size());
    if (record == nullptr || *size < needed) {
        *size = needed;
        return ERROR_BUFFER_TOO_SMALL;
    }
    if (found == g_phonebook.end()) {
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    }
    std::memcpy(record, found->second.data(), needed);
    return 0;
}

DWORD WINAPI RasSetEntryPropertiesW(LPCWSTR, LPCWSTR entry, LPRASENTRYW record, DWORD size, LPBYTE,
                                    DWORD) {
    if (entry == nullptr || *entry == L'\0' || record == nullptr || size < sizeof(RASENTRYW) ||
        record->dwSize != size) {
        return ERROR_INVALID_SIZE;
    }
    std::lock_guard lock(g_mutex);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(record);
    g_phonebook[entry] = std::vector<std::uint8_t>(bytes, bytes + size);
    return 0;
}

DWORD WINAPI RasDialW(LPRASDIALEXTENSIONS, LPCWSTR, LPRASDIALPARAMSW params, DWORD notifierType,
                      LPVOID notifier, LPHRASCONN handle) {
    if (params == nullptr || params->dwSize < offsetof(RASDIALPARAMSW, dwSubEntry) ||
        notifierType != 0 || notifier == nullptr || handle == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    std::lock_guard lock(g_mutex);
    const auto found = g_phonebook.find(params->szEntryName);
    if (found == g_phonebook.end()) {
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    }
    const auto* entry = reinterpret_cast<const RASENTRYW*>(found->second.data());
    if (std::wcscmp(entry->szDeviceType, RASDT_Modem) != 0 || entry->szDeviceName[0] == L'\0') {
        return ERROR_DEVICE_DOES_NOT_EXIST;
    }
    const std::wstring number =
        params->szPhoneNumber[0] != L'\0' ? params->szPhoneNumber : entry->szLocalPhoneNumber;
    auto link = std::make_shared<Connection>();
    const auto connection = reinterpret_cast<HRASCONN>(g_nextHandle++);
    *handle = connection;
    g_connections[connection] = link;
    link->thread = std::thread(Dial, link, number, reinterpret_cast<RASDIALFUNC>(notifier));
    return 0;
}

DWORD WINAPI RasHangUpW(HRASCONN handle) {
    std::shared_ptr<Connection> link;
    {
        std::lock_guard lock(g_mutex);
        const auto found = g_connections.find(handle);
        if (found == g_connections.end()) {
            return ERROR_INVALID_HANDLE;
        }
        link = std::move(found->second);
        g_connections.erase(found);
    }
    link->hangUp = true;
    if (link->thread.get_id() == std::this_thread::get_id()) {
        link->thread.detach();  // from the notifier: the dial's thread ends when it returns
    } else {
        link->thread.join();
    }
    return 0;
}

DWORD WINAPI RasGetConnectStatusW(HRASCONN handle, LPRASCONNSTATUSW status) {
    if (status == nullptr || status->dwSize < offsetof(RASCONNSTATUSW, szDeviceType)) {
        return ERROR_INVALID_SIZE;
    }
    std::lock_guard lock(g_mutex);
    Connection* link = Find(handle);
    if (link == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    status->rasconnstate = link->state;
    status->dwError = 0;
    return 0;
}

DWORD WINAPI RasGetConnectionStatistics(HRASCONN handle, RAS_STATS* statistics) {
    if (statistics == nullptr || statistics->dwSize != sizeof(RAS_STATS)) {
        return ERROR_INVALID_SIZE;
    }
    std::lock_guard lock(g_mutex);
    Connection* link = Find(handle);
    if (link == nullptr || link->state != RASCS_Connected) {
        return ERROR_INVALID_HANDLE;
    }
    const auto elapsed = Clock::now() - link->connectedAt;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    const std::uint64_t bytes =
        Setting(L"QP715_STANDIN_RAS_BASE") +
        Setting(L"QP715_STANDIN_RAS_RATE") * static_cast<std::uint64_t>(ms) / 1000;
    statistics->dwBytesXmited = static_cast<DWORD>(bytes);  // RAS's counters are 32 bits wide
    statistics->dwBytesRcved = static_cast<DWORD>(bytes * 2);
    statistics->dwConnectDuration = static_cast<DWORD>(ms);
    return 0;
}

DWORD WINAPI RasGetErrorStringW(UINT code, LPWSTR text, DWORD size) {
    // A few texts of the stand-in's own; RAS has no text for most codes either.
    static const std::map<UINT, const wchar_t*> kTexts = {
        {ERROR_PORT_NOT_AVAILABLE, L"Stand-in: the modem's port cannot be opened."},
        {ERROR_NO_CARRIER, L"Stand-in: the module reported NO CARRIER."},
        {ERROR_LINE_BUSY, L"Stand-in: the module reported BUSY."},
        {ERROR_NO_ANSWER, L"Stand-in: the module did not answer the dial."},
        {ERROR_FROM_DEVICE, L"Stand-in: the module refused the dial (\u00E9rror)."},
        {ERROR_DEVICE_DOES_NOT_EXIST, L"Stand-in: the entry names no modem."},
    };
    const auto found = kTexts.find(code);
    if (text == nullptr || found == kTexts.end()) {
        return ERROR_INVALID_PARAMETER;
    }
    if (std::wcslen(found->second) >= size) {
        return ERROR_INSUFFICIENT_BUFFER;
    }
    std::wcscpy(text, found->second);
    return 0;
}

}  // extern "C"
