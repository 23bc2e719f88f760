// A stand-in for rasapi32.dll in the tests (Wine has RAS only as stubs). It refuses what real
// RAS refuses and keeps RAS's contracts, so that a wrong use fails a test; real RAS is not
// exercised. What it plays:
//
// - The default phone book, kept in the prefix (%APPDATA%\qp715-standin-ras\, a file per entry),
//   so that every process of the prefix sees the same entries. An entry needs a known record
//   size, an entry type (dwType, from the Windows 2000 layout on) and, for a phone entry, its
//   device; otherwise ERROR_INVALID_SIZE or ERROR_INVALID_PARAMETER, as RAS answers.
// - RAS's devices: the modem-class devices of the prefix (SetupAPI, the modem device interface),
//   named by their friendly names, each dialling over the COM port in "PortName" of its
//   hardware key, as a modem's driver installs it. A dial through an entry whose device is not
//   among them fails with ERROR_DEVICE_DOES_NOT_EXIST.
// - The connections: in RAS they live in a service, not in the process that dialled. The
//   stand-in's service is standin-rasman.exe (StandInService.cpp), which must lie beside this
//   DLL; the first dial starts it, and it ends by itself when it has no connection left. A dial
//   reports to its RasDialFunc on a thread of this DLL, with the states real RAS sends (among
//   them AuthNotify, AuthProject, Projected, SubEntryConnected, ApplySettings). A connection
//   that is up stays up when the dialling process dies; RasEnumConnectionsW finds it from any
//   process. RasHangUpW returns at once, but the port is released only after a delay: a dial on
//   the same port before then gets ERROR_PORT_ALREADY_OPEN, and RasGetConnectStatusW answers
//   ERROR_INVALID_HANDLE only once it is released. RasHangUpW waits for a notice of the dial
//   that is being delivered, and no notice follows it.
// - Only the record sizes that Windows versions know (64-bit, RAS's records packed to 4 bytes);
//   any other dwSize is ERROR_INVALID_SIZE.
// - Statistics: the byte counters start at QP715_STANDIN_RAS_BASE and grow by
//   QP715_STANDIN_RAS_RATE bytes a second (sent; received twice that), 32 bits wide as RAS's.
// - Texts for RAS's own error codes only (600 and up); others are ERROR_INVALID_PARAMETER.
//
// Not played: other phone books than the default one, the synchronous dial and the other
// notifier types (ERROR_CALL_NOT_IMPLEMENTED), paused dials, subentries.
//
// Use in tests/win32: scripts/test-windows loads it in place of Wine's own with
// WINEDLLOVERRIDES=rasapi32=n,b. A program loads it from its own folder or from the PATH (WINEPATH
// under Wine): put build-windows/tests/win32/ there, or copy rasapi32.dll and
// standin-rasman.exe beside the program. The modem device and its ports are made in the prefix
// with SetupAPI (tests/win32/TestDevices.h), the port mapped to els62-sim's data port.

#include <windows.h>

#include <ras.h>
#include <raserror.h>
#include <setupapi.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/win32/UniqueHandle.h"
#include "modem/win32/DeviceInterfaces.h"
#include "tests/win32/standin-ras/StandInProtocol.h"

namespace {

using namespace standin;

// The record sizes of the Windows versions, oldest first, for a 64-bit caller.
constexpr DWORD kEntrySizes[] = {3468, 3496, 4048, 5616, 5656, 5680};  // NT 4 .. 7
constexpr DWORD kEntryWithType = 4048;  // from Windows 2000 on the entry has dwType
constexpr DWORD kDialParamsSizes[] = {2096, 2108, 2112};                  // NT 4, 2000, 7
constexpr DWORD kStatusSizes[] = {304, 564, 608};                         // NT 4, 2000, 7
constexpr DWORD kConnectionSizes[] = {528, 820, 1344, 1360, 1372, 1388};  // 95 .. Vista
constexpr DWORD kDeviceInfoSize = 296;
// These headers' records are among them.
static_assert(sizeof(RASENTRYW) == 5616 && sizeof(RASDIALPARAMSW) == 2112 &&
              sizeof(RASCONNSTATUSW) == 564 && sizeof(RASCONNW) == 1372 &&
              sizeof(RASDEVINFOW) == kDeviceInfoSize && sizeof(RAS_STATS) == 60);

template <std::size_t N>
bool Known(DWORD size, const DWORD (&sizes)[N]) {
    return std::find(std::begin(sizes), std::end(sizes), size) != std::end(sizes);
}

// A text field that holds its zero.
template <std::size_t N>
bool Terminated(const WCHAR (&field)[N]) {
    return std::wmemchr(field, L'\0', N) != nullptr;
}

template <std::size_t N>
void Copy(WCHAR (&field)[N], const std::wstring& text) {
    const std::size_t count = std::min(text.size(), N - 1);
    std::wmemcpy(field, text.c_str(), count);
    field[count] = L'\0';
}

std::wstring Environment(const wchar_t* name) {
    wchar_t text[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(name, text, MAX_PATH);
    return length > 0 && length < MAX_PATH ? text : L"";
}

ULONGLONG Setting(const wchar_t* name) {
    return std::wcstoull(Environment(name).c_str(), nullptr, 10);
}

// ---- The phone book ----

// The names RAS accepts for an entry (RasValidateEntryName).
bool ValidEntryName(const wchar_t* name) {
    if (name == nullptr || *name == L'\0' || *name == L'.' ||
        std::wcslen(name) > RAS_MaxEntryName) {
        return false;
    }
    return std::wcspbrk(name, L"\\/:*?\"<>|") == nullptr;
}

std::filesystem::path EntryFile(const wchar_t* name) {
    return std::filesystem::path(Environment(L"APPDATA")) / L"qp715-standin-ras" /
           (std::wstring(name) + L".entry");
}

std::optional<std::vector<BYTE>> ReadEntry(const wchar_t* name) {
    if (!ValidEntryName(name)) {
        return std::nullopt;
    }
    std::ifstream file(EntryFile(name), std::ios::binary);
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof()) {
        return std::nullopt;
    }
    if (bytes.size() < kEntrySizes[0]) {
        return std::nullopt;
    }
    return bytes;
}

bool WriteEntry(const wchar_t* name, const BYTE* record, DWORD size) {
    const auto path = EntryFile(name);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(record), size);
    return file.good();
}

// The entry in the newest layout, fields beyond the stored record zero.
RASENTRYW EntryFields(const std::vector<BYTE>& stored) {
    RASENTRYW fields{};
    std::memcpy(&fields, stored.data(), std::min(stored.size(), sizeof fields));
    return fields;
}

// ---- The devices ----

struct ModemDevice {
    std::wstring name;
    std::wstring port;
};

std::wstring DeviceText(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
    WCHAR text[1024] = {};
    DWORD type = 0;
    if (!::SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type,
                                             reinterpret_cast<BYTE*>(text), sizeof text - 2,
                                             nullptr) ||
        type != REG_SZ) {
        return {};
    }
    return text;
}

std::vector<ModemDevice> ModemDevices() {
    std::vector<ModemDevice> devices;
    HDEVINFO set = ::SetupDiGetClassDevsW(&kModemInterface, nullptr, nullptr,
                                          DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) {
        return devices;
    }
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; ::SetupDiEnumDeviceInfo(set, index, &device); ++index) {
        ModemDevice modem;
        modem.name = DeviceText(set, device, SPDRP_FRIENDLYNAME);
        if (modem.name.empty()) {
            modem.name = DeviceText(set, device, SPDRP_DEVICEDESC);
        }
        modem.name.resize(std::min<std::size_t>(modem.name.size(), RAS_MaxDeviceName));
        HKEY key =
            ::SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
        if (key != INVALID_HANDLE_VALUE) {
            WCHAR port[64] = {};
            DWORD size = sizeof port - 2;
            DWORD type = 0;
            if (::RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(port),
                                   &size) == ERROR_SUCCESS &&
                type == REG_SZ) {
                modem.port = port;
            }
            ::RegCloseKey(key);
        }
        if (!modem.name.empty() && !modem.port.empty()) {
            devices.push_back(std::move(modem));
        }
    }
    ::SetupDiDestroyDeviceInfoList(set);
    return devices;
}

// ---- The service ----

// Starts the service beside this DLL and waits until it takes calls.
void StartService() {
    HMODULE self = nullptr;
    ::GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&StartService), &self);
    WCHAR path[MAX_PATH] = {};
    ::GetModuleFileNameW(self, path, MAX_PATH);
    const std::wstring program =
        (std::filesystem::path(path).parent_path() / kServiceProgram).wstring();
    CUniqueHandle ready(::CreateEventW(nullptr, TRUE, FALSE, kReadyEvent));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                          DETACHED_PROCESS, nullptr, nullptr, &startup, &process)) {
        return;
    }
    CUniqueHandle service(process.hProcess);
    ::CloseHandle(process.hThread);
    const HANDLE waits[2] = {ready.Get(), service.Get()};
    ::WaitForMultipleObjects(2, waits, FALSE, 20000);
}

// A pipe to the service; starting it if told to, else none when it does not run (then it
// has no connections).
CUniqueHandle OpenService(bool start) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        CUniqueHandle pipe(::CreateFileW(kPipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
        if (pipe.Valid()) {
            DWORD mode = PIPE_READMODE_MESSAGE;
            ::SetNamedPipeHandleState(pipe.Get(), &mode, nullptr, nullptr);
            return pipe;
        }
        if (::GetLastError() == ERROR_PIPE_BUSY) {
            ::WaitNamedPipeW(kPipeName, 5000);
        } else if (start) {
            StartService();
        } else {
            break;
        }
    }
    return {};
}

// One call to the service; none when it cannot be reached. A dial's pipe is kept in *keep.
std::optional<Reply> Call(Request request, bool start, CUniqueHandle* keep = nullptr) {
    request.process = ::GetCurrentProcessId();
    auto reply = std::make_unique<Reply>();
    // A service that ends (idle) as the call comes lets it go unanswered: the call is made again,
    // to a new service for a dial.
    for (int attempt = 0; attempt < 3; ++attempt) {
        CUniqueHandle pipe = OpenService(start);
        if (!pipe.Valid()) {
            return std::nullopt;
        }
        DWORD done = 0;
        if (::WriteFile(pipe.Get(), &request, sizeof request, &done, nullptr) &&
            ::ReadFile(pipe.Get(), reply.get(), sizeof(Reply), &done, nullptr) &&
            done == sizeof(Reply)) {
            if (keep != nullptr) {
                *keep = std::move(pipe);
            }
            return *reply;
        }
    }
    return std::nullopt;
}

std::optional<Reply> Ask(Op op, HRASCONN handle) {
    Request request{};
    request.op = op;
    request.handle = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(handle));
    return Call(request, false);
}

// ---- The dials of this process ----

// A dial's notices, read from its pipe and passed to its RasDialFunc on a thread of their own.
struct Dial {
    RASDIALFUNC notifier = nullptr;
    CUniqueHandle pipe;
    std::atomic<bool> hungUp{false};
    std::atomic<DWORD> thread{0};
    CUniqueHandle ended{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

std::mutex g_mutex;
std::map<HRASCONN, std::shared_ptr<Dial>> g_dials;

void PassNotices(std::shared_ptr<Dial> dial, HRASCONN handle) {
    dial->thread = ::GetCurrentThreadId();
    Notice notice{};
    DWORD got = 0;
    // Read to the end, so that the service sees every notice taken; none passed on after the
    // hang-up.
    while (::ReadFile(dial->pipe.Get(), &notice, sizeof notice, &got, nullptr) &&
           got == sizeof notice) {
        if (!dial->hungUp) {
            dial->notifier(WM_RASDIALEVENT, static_cast<RASCONNSTATE>(notice.state), notice.error);
        }
    }
    {
        std::lock_guard lock(g_mutex);
        const auto found = g_dials.find(handle);
        if (found != g_dials.end() && found->second == dial) {
            g_dials.erase(found);
        }
    }
    ::SetEvent(dial->ended.Get());
}

std::wstring ErrorText(UINT code) {
    switch (code) {
        case ERROR_PORT_NOT_AVAILABLE:
            return L"Stand-in: the modem's port cannot be opened.";
        case ERROR_PORT_ALREADY_OPEN:
            return L"Stand-in: the modem's port is still open.";
        case ERROR_NO_CARRIER:
            return L"Stand-in: the module reported NO CARRIER.";
        case ERROR_LINE_BUSY:
            return L"Stand-in: the module reported BUSY.";
        case ERROR_NO_ANSWER:
            return L"Stand-in: the module did not answer the dial.";
        case ERROR_FROM_DEVICE:
            return L"Stand-in: the module refused the dial (\u00E9rror).";
        case ERROR_DEVICE_DOES_NOT_EXIST:
            return L"Stand-in: the entry names no modem of this machine.";
        case ERROR_CANNOT_FIND_PHONEBOOK_ENTRY:
            return L"Stand-in: the phone-book entry does not exist.";
        default:
            return L"Stand-in: remote access error " + std::to_wstring(code) + L".";
    }
}

}  // namespace

extern "C" {

DWORD WINAPI RasGetEntryPropertiesW(LPCWSTR phonebook, LPCWSTR entry, LPRASENTRYW record,
                                    LPDWORD size, LPBYTE, LPDWORD deviceInfoSize) {
    if (phonebook != nullptr) {
        return ERROR_CANNOT_OPEN_PHONEBOOK;  // only the default phone book is played
    }
    if (size == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (deviceInfoSize != nullptr) {
        *deviceInfoSize = 0;  // no longer used since Windows 2000
    }
    // The empty name stands for the default entry, which RAS makes up.
    std::vector<BYTE> stored(kEntrySizes[std::size(kEntrySizes) - 1]);
    if (entry != nullptr && *entry != L'\0') {
        auto read = ReadEntry(entry);
        if (!read) {
            return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
        }
        stored = std::move(*read);
    }
    if (record == nullptr) {
        *size = kEntrySizes[std::size(kEntrySizes) - 1];
        return ERROR_BUFFER_TOO_SMALL;
    }
    const DWORD layout = record->dwSize;
    if (!Known(layout, kEntrySizes)) {
        return ERROR_INVALID_SIZE;
    }
    if (*size < layout) {
        *size = layout;
        return ERROR_BUFFER_TOO_SMALL;
    }
    std::memset(record, 0, layout);
    std::memcpy(record, stored.data(), std::min<std::size_t>(stored.size(), layout));
    record->dwSize = layout;
    *size = layout;
    return 0;
}

DWORD WINAPI RasSetEntryPropertiesW(LPCWSTR phonebook, LPCWSTR entry, LPRASENTRYW record,
                                    DWORD size, LPBYTE, DWORD) {
    if (phonebook != nullptr) {
        return ERROR_CANNOT_OPEN_PHONEBOOK;
    }
    if (!ValidEntryName(entry)) {
        return ERROR_INVALID_NAME;
    }
    if (record == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!Known(record->dwSize, kEntrySizes)) {
        return ERROR_INVALID_SIZE;
    }
    if (size < record->dwSize) {
        return ERROR_BUFFER_INVALID;
    }
    if (!Terminated(record->szAreaCode) || !Terminated(record->szLocalPhoneNumber) ||
        !Terminated(record->szDeviceType) || !Terminated(record->szDeviceName)) {
        return ERROR_INVALID_PARAMETER;
    }
    // The entry's type, which RAS wants from the Windows 2000 layout on, and a phone entry's
    // device.
    if (record->dwSize >= kEntryWithType &&
        (record->dwType < RASET_Phone || record->dwType > RASET_Broadband)) {
        return ERROR_INVALID_PARAMETER;
    }
    if ((record->dwSize < kEntryWithType || record->dwType == RASET_Phone) &&
        (record->szDeviceType[0] == L'\0' || record->szDeviceName[0] == L'\0')) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!WriteEntry(entry, reinterpret_cast<const BYTE*>(record), record->dwSize)) {
        return ERROR_CANNOT_WRITE_PHONEBOOK;
    }
    return 0;
}

DWORD WINAPI RasEnumDevicesW(LPRASDEVINFOW devices, LPDWORD size, LPDWORD count) {
    if (size == nullptr || count == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (devices != nullptr && devices->dwSize != kDeviceInfoSize) {
        return ERROR_INVALID_SIZE;
    }
    const auto modems = ModemDevices();
    const DWORD needed = static_cast<DWORD>(modems.size()) * kDeviceInfoSize;
    if (devices == nullptr || *size < needed) {
        *size = needed;
        *count = static_cast<DWORD>(modems.size());
        return needed == 0 ? 0 : ERROR_BUFFER_TOO_SMALL;
    }
    for (std::size_t i = 0; i < modems.size(); ++i) {
        RASDEVINFOW& info = devices[i];
        std::memset(&info, 0, sizeof info);
        info.dwSize = kDeviceInfoSize;
        Copy(info.szDeviceType, RASDT_Modem);
        Copy(info.szDeviceName, modems[i].name);
    }
    *size = needed;
    *count = static_cast<DWORD>(modems.size());
    return 0;
}

DWORD WINAPI RasDialW(LPRASDIALEXTENSIONS, LPCWSTR phonebook, LPRASDIALPARAMSW params,
                      DWORD notifierType, LPVOID notifier, LPHRASCONN handle) {
    if (phonebook != nullptr) {
        return ERROR_CANNOT_OPEN_PHONEBOOK;
    }
    if (params == nullptr || handle == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!Known(params->dwSize, kDialParamsSizes)) {
        return ERROR_INVALID_SIZE;
    }
    if (*handle != nullptr) {
        return ERROR_INVALID_HANDLE;  // it would name a paused dial to go on with
    }
    if (notifierType != 0 || notifier == nullptr) {
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
    if (!Terminated(params->szEntryName) || !Terminated(params->szPhoneNumber) ||
        !Terminated(params->szUserName) || !Terminated(params->szPassword) ||
        !Terminated(params->szDomain)) {
        return ERROR_INVALID_PARAMETER;
    }
    const auto stored = ReadEntry(params->szEntryName);
    if (!stored) {
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    }
    const RASENTRYW entry = EntryFields(*stored);
    std::optional<ModemDevice> device;
    if (std::wcscmp(entry.szDeviceType, RASDT_Modem) == 0) {
        for (ModemDevice& modem : ModemDevices()) {
            if (modem.name == entry.szDeviceName) {
                device = std::move(modem);
                break;
            }
        }
    }
    if (!device) {
        return ERROR_DEVICE_DOES_NOT_EXIST;
    }
    Request request{};
    request.op = Op::Dial;
    Copy(request.entry, params->szEntryName);
    Copy(request.device, device->name);
    Copy(request.number,
         params->szPhoneNumber[0] != L'\0' ? params->szPhoneNumber : entry.szLocalPhoneNumber);
    Copy(request.port, device->port);
    request.bytesAtStart = Setting(L"QP715_STANDIN_RAS_BASE");
    request.bytesPerSecond = Setting(L"QP715_STANDIN_RAS_RATE");
    auto dial = std::make_shared<Dial>();
    dial->notifier = reinterpret_cast<RASDIALFUNC>(notifier);
    const auto reply = Call(request, true, &dial->pipe);
    if (!reply) {
        return ERROR_RASMAN_CANNOT_INITIALIZE;
    }
    if (reply->result != 0) {
        return reply->result;
    }
    const auto connection = reinterpret_cast<HRASCONN>(ULONG_PTR{reply->connection.handle});
    *handle = connection;  // before the first notice
    {
        std::lock_guard lock(g_mutex);
        g_dials[connection] = dial;
    }
    std::thread(PassNotices, dial, connection).detach();
    return 0;
}

DWORD WINAPI RasHangUpW(HRASCONN handle) {
    std::shared_ptr<Dial> dial;
    {
        std::lock_guard lock(g_mutex);
        if (const auto found = g_dials.find(handle); found != g_dials.end()) {
            dial = found->second;
            dial->hungUp = true;
        }
    }
    const auto reply = Ask(Op::HangUp, handle);
    if (!reply) {
        return ERROR_INVALID_HANDLE;
    }
    if (reply->result != 0) {
        return reply->result;
    }
    // A notice that is being passed on is let finish, unless this is its own thread.
    if (dial && dial->thread != ::GetCurrentThreadId()) {
        ::WaitForSingleObject(dial->ended.Get(), INFINITE);
    }
    return 0;
}

DWORD WINAPI RasGetConnectStatusW(HRASCONN handle, LPRASCONNSTATUSW status) {
    if (status == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    const DWORD layout = status->dwSize;
    if (!Known(layout, kStatusSizes)) {
        return ERROR_INVALID_SIZE;
    }
    const auto reply = handle != nullptr ? Ask(Op::Status, handle) : std::nullopt;
    if (!reply) {
        return ERROR_INVALID_HANDLE;
    }
    if (reply->result != 0) {
        return reply->result;
    }
    RASCONNSTATUSW fields{};
    fields.rasconnstate = static_cast<RASCONNSTATE>(reply->connection.state);
    fields.dwError = reply->connection.error;
    Copy(fields.szDeviceType, RASDT_Modem);
    Copy(fields.szDeviceName, reply->connection.device);
    Copy(fields.szPhoneNumber, reply->connection.number);
    std::memset(status, 0, layout);
    std::memcpy(status, &fields, std::min<std::size_t>(layout, sizeof fields));
    status->dwSize = layout;
    return 0;
}

DWORD WINAPI RasGetConnectionStatistics(HRASCONN handle, RAS_STATS* statistics) {
    if (statistics == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (statistics->dwSize != sizeof(RAS_STATS)) {
        return ERROR_INVALID_SIZE;
    }
    const auto reply = handle != nullptr ? Ask(Op::Statistics, handle) : std::nullopt;
    if (!reply) {
        return ERROR_INVALID_HANDLE;
    }
    if (reply->result != 0) {
        return reply->result;
    }
    *statistics = RAS_STATS{};
    statistics->dwSize = sizeof(RAS_STATS);
    statistics->dwBytesXmited = reply->bytesSent;
    statistics->dwBytesRcved = reply->bytesReceived;
    statistics->dwConnectDuration = reply->durationMs;
    return 0;
}

DWORD WINAPI RasEnumConnectionsW(LPRASCONNW connections, LPDWORD size, LPDWORD count) {
    if (size == nullptr || count == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    const DWORD layout = connections != nullptr ? connections->dwSize : sizeof(RASCONNW);
    if (!Known(layout, kConnectionSizes)) {
        return ERROR_INVALID_SIZE;
    }
    Request request{};
    request.op = Op::Connections;
    const auto reply = Call(request, false);
    const DWORD found = reply ? reply->count : 0;
    const DWORD needed = found * layout;
    if (connections == nullptr || *size < needed) {
        *size = needed;
        *count = found;
        return found == 0 ? 0 : ERROR_BUFFER_TOO_SMALL;
    }
    auto* bytes = reinterpret_cast<BYTE*>(connections);
    for (DWORD i = 0; i < found; ++i) {
        const ConnectionInfo& info = reply->connections[i];
        RASCONNW fields{};
        fields.dwSize = layout;
        fields.hrasconn = reinterpret_cast<HRASCONN>(ULONG_PTR{info.handle});
        Copy(fields.szEntryName, info.entry);
        Copy(fields.szDeviceType, RASDT_Modem);
        Copy(fields.szDeviceName, info.device);
        fields.dwSubEntry = 1;
        std::memset(bytes + i * layout, 0, layout);
        std::memcpy(bytes + i * layout, &fields, std::min<std::size_t>(layout, sizeof fields));
    }
    *size = needed;
    *count = found;
    return 0;
}

DWORD WINAPI RasGetErrorStringW(UINT code, LPWSTR text, DWORD size) {
    // RAS has texts for its own codes only.
    if (text == nullptr || code < RASBASE || code > RASBASEEND) {
        return ERROR_INVALID_PARAMETER;
    }
    const std::wstring said = ErrorText(code);
    if (said.size() >= size) {
        return ERROR_INSUFFICIENT_BUFFER;
    }
    std::wmemcpy(text, said.c_str(), said.size() + 1);
    return 0;
}

}  // extern "C"
