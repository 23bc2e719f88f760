// The stand-in RAS's connection service, standin-rasman.exe: RAS keeps its connections in a
// service of its own, not in the process that dialled, so a connection stays up when that process
// dies and another process finds it (RasEnumConnectionsW) and hangs it up. This program plays that
// part for the stand-in rasapi32.dll (see StandInRas.cpp), which starts it on the first dial.
//
// Each connection has a thread that dials the modem's port (ATD, CONNECT), reports RAS's states
// to the dialling process through the dial's pipe, then follows the line until NO CARRIER. A
// dial ends when its process ends before it has connected; a connection that is up does not. A
// hang-up releases the port only after a delay (kReleaseMs): until then the connection reads as
// RASCS_Disconnected and a dial on the same port gets ERROR_PORT_ALREADY_OPEN; afterwards its
// handle is unknown (ERROR_INVALID_HANDLE). The service ends by itself once it has neither a
// connection nor a caller for a moment.

#include <windows.h>

#include <ras.h>
#include <raserror.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/win32/UniqueHandle.h"
#include "tests/win32/standin-ras/StandInProtocol.h"

namespace {

using namespace standin;
using Clock = std::chrono::steady_clock;

// RAS's state before it reports the connection up on Windows 7 and later (not in these headers).
constexpr auto RASCS_ApplySettings = static_cast<RASCONNSTATE>(RASCS_SubEntryDisconnected + 1);

// How long an idle service waits for its next caller before it ends.
constexpr DWORD kIdleGraceMs = 2000;

// All of data read from or written to a file opened for overlapped transfers, waited for; false
// when it failed or moved less.
bool Transfer(HANDLE file, void* data, DWORD size, bool write) {
    CUniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.Get();
    const BOOL started = write ? ::WriteFile(file, data, size, nullptr, &overlapped)
                               : ::ReadFile(file, data, size, nullptr, &overlapped);
    if (!started && ::GetLastError() != ERROR_IO_PENDING) {
        return false;
    }
    DWORD done = 0;
    return ::GetOverlappedResult(file, &overlapped, &done, TRUE) && done == size;
}

bool PipeRead(HANDLE pipe, void* data, DWORD size) {
    return Transfer(pipe, data, size, false);
}

bool PipeWrite(HANDLE pipe, const void* data, DWORD size) {
    return Transfer(pipe, const_cast<void*>(data), size, true);
}

// The modem's port, read overlapped so that a hang-up ends a wait at once.
class CModemPort {
  public:
    bool Open(const std::wstring& name) {
        const std::wstring path = L"\\\\.\\" + name;
        m_port.Reset(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
        if (!m_port.Valid()) {
            return false;
        }
        // A read waits for its first byte and ends after a millisecond's quiet.
        COMMTIMEOUTS timeouts{};
        timeouts.ReadIntervalTimeout = 1;
        ::SetCommTimeouts(m_port.Get(), &timeouts);
        ::EscapeCommFunction(m_port.Get(), SETDTR);  // refused on a pseudo-terminal: tolerated
        m_event.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        return true;
    }
    bool IsOpen() const { return m_port.Valid(); }

    void Write(std::string bytes) {
        Transfer(m_port.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), true);
    }

    // What the port says until one of the words comes: the word; empty when the time is up or
    // one of the other events is set; "GONE" when the port fails.
    std::string WaitFor(const std::vector<std::string>& words, DWORD limitMs,
                        const std::vector<HANDLE>& others) {
        std::string text;
        const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
        for (;;) {
            char buffer[256];
            OVERLAPPED overlapped{};
            overlapped.hEvent = m_event.Get();
            ::ResetEvent(m_event.Get());
            DWORD got = 0;
            if (!::ReadFile(m_port.Get(), buffer, sizeof buffer, &got, &overlapped)) {
                if (::GetLastError() != ERROR_IO_PENDING) {
                    return "GONE";
                }
                std::vector<HANDLE> waits{m_event.Get()};
                waits.insert(waits.end(), others.begin(), others.end());
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                const DWORD wait = limitMs == INFINITE
                                       ? INFINITE
                                       : static_cast<DWORD>(std::max<long long>(left.count(), 0));
                const DWORD result = ::WaitForMultipleObjects(static_cast<DWORD>(waits.size()),
                                                              waits.data(), FALSE, wait);
                if (result != WAIT_OBJECT_0) {
                    ::CancelIoEx(m_port.Get(), &overlapped);
                    ::GetOverlappedResult(m_port.Get(), &overlapped, &got, TRUE);
                    return {};
                }
                if (!::GetOverlappedResult(m_port.Get(), &overlapped, &got, FALSE)) {
                    return "GONE";
                }
            }
            text.append(buffer, got);
            for (const auto& word : words) {
                if (text.find(word) != std::string::npos) {
                    return word;
                }
            }
        }
    }

    // Ends the call: dropping DTR does it on a real line; a pseudo-terminal has none, so the
    // module is also told in words.
    void HangUp() {
        ::EscapeCommFunction(m_port.Get(), CLRDTR);
        Write("+++");
        ::Sleep(20);  // the guard time after the escape
        Write("ATH\r");
        m_port.Reset();
    }

  private:
    CUniqueHandle m_port;
    CUniqueHandle m_event;
};

struct Connection {
    DWORD handle = 0;
    Request dial{};
    // Guarded by g_mutex.
    RASCONNSTATE state = RASCS_OpenPort;
    DWORD error = 0;
    bool hangingUp = false;
    bool holdsPort = false;
    Clock::time_point connectedAt;
    // Set by the hang-up: ends the connection's waits.
    CUniqueHandle hangUp{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

std::mutex g_mutex;
std::map<DWORD, std::shared_ptr<Connection>> g_connections;  // until released
int g_callers = 0;                                           // pipes being served
// Handles are unique beyond this run of the service, as a stale one must not name a new
// connection.
DWORD g_nextHandle = (::GetCurrentProcessId() & 0xFFFF) << 16 | 0x100;
CUniqueHandle g_changed;  // a caller or a connection has gone

bool Idle() {
    std::lock_guard lock(g_mutex);
    return g_connections.empty() && g_callers == 0;
}

ConnectionInfo InfoOf(const Connection& link) {  // g_mutex held
    ConnectionInfo info{};
    info.handle = link.handle;
    info.state = link.state;
    info.error = link.error;
    std::wmemcpy(info.entry, link.dial.entry, kTextField);
    std::wmemcpy(info.device, link.dial.device, kTextField);
    std::wmemcpy(info.number, link.dial.number, kTextField);
    return info;
}

void HangUp(Connection& link) {  // g_mutex held
    link.hangingUp = true;
    link.state = RASCS_Disconnected;
    ::SetEvent(link.hangUp.Get());
}

// The connection's life: the dial with its notices on the dial's pipe, then the line, then the
// release of the port after RAS's delay.
void RunConnection(std::shared_ptr<Connection> link, CUniqueHandle pipe) {
    CUniqueHandle caller(::OpenProcess(SYNCHRONIZE, FALSE, link->dial.process));
    CModemPort port;
    // Reports a state; false when the dial is over (failed, hung up, or its process is gone).
    const auto report = [&](RASCONNSTATE state, DWORD error = 0) {
        {
            std::lock_guard lock(g_mutex);
            if (link->hangingUp) {
                return false;
            }
            link->state = state;
            link->error = error;
            if (state == RASCS_Connected) {
                link->connectedAt = Clock::now();
            }
        }
        const Notice notice{static_cast<DWORD>(state), error};
        return PipeWrite(pipe.Get(), &notice, sizeof notice) && error == 0;
    };
    const auto dial = [&] {
        if (!report(RASCS_OpenPort)) {
            return false;
        }
        bool busy = false;
        {
            std::lock_guard lock(g_mutex);
            for (const auto& [handle, other] : g_connections) {
                busy =
                    busy || (other->holdsPort && _wcsicmp(other->dial.port, link->dial.port) == 0);
            }
            link->holdsPort = !busy;
        }
        if (busy) {
            return report(RASCS_OpenPort, ERROR_PORT_ALREADY_OPEN);
        }
        if (!port.Open(link->dial.port)) {
            {
                std::lock_guard lock(g_mutex);
                link->holdsPort = false;
            }
            return report(RASCS_OpenPort, ERROR_PORT_NOT_AVAILABLE);
        }
        if (!report(RASCS_PortOpened) || !report(RASCS_ConnectDevice)) {
            return false;
        }
        const std::wstring number = link->dial.number;
        port.Write("ATD" + std::string(number.begin(), number.end()) + "\r");
        const std::string answer = port.WaitFor({"CONNECT", "NO CARRIER", "BUSY", "ERROR"}, 10000,
                                                {link->hangUp.Get(), caller.Get()});
        if (answer != "CONNECT") {
            return report(RASCS_ConnectDevice, answer == "BUSY"         ? ERROR_LINE_BUSY
                                               : answer == "NO CARRIER" ? ERROR_NO_CARRIER
                                               : answer.empty()         ? ERROR_NO_ANSWER
                                                                        : ERROR_FROM_DEVICE);
        }
        // The states RAS passes through on the way up.
        for (const RASCONNSTATE state :
             {RASCS_DeviceConnected, RASCS_AllDevicesConnected, RASCS_Authenticate,
              RASCS_AuthNotify, RASCS_Authenticated, RASCS_AuthProject, RASCS_Projected,
              RASCS_SubEntryConnected, RASCS_ApplySettings, RASCS_Connected}) {
            if (!report(state)) {
                return false;
            }
        }
        return true;
    };
    const bool connected = dial();
    // The dial has said all it has to say: the caller reads it to the end, then the pipe goes.
    ::FlushFileBuffers(pipe.Get());
    pipe.Reset();
    if (connected) {
        // Up until the module drops the carrier or the line is hung up; RAS tells of neither,
        // and the dialling process may go.
        if (!port.WaitFor({"NO CARRIER"}, INFINITE, {link->hangUp.Get()}).empty()) {
            std::lock_guard lock(g_mutex);
            if (!link->hangingUp) {
                link->state = RASCS_Disconnected;
                link->error = ERROR_REMOTE_DISCONNECTION;
            }
        }
    }
    // A dial that failed or a line that dropped waits for its hang-up, or for the end of the
    // process that dialled, which takes it along.
    const HANDLE waits[2] = {link->hangUp.Get(), caller.Get()};
    ::WaitForMultipleObjects(caller.Valid() ? 2 : 1, waits, FALSE, INFINITE);
    {
        std::lock_guard lock(g_mutex);
        HangUp(*link);
    }
    ::Sleep(kReleaseMs);
    if (port.IsOpen()) {
        port.HangUp();
    }
    {
        std::lock_guard lock(g_mutex);
        g_connections.erase(link->handle);
    }
    ::SetEvent(g_changed.Get());
}

// A new connection, told to the caller; its thread goes on with the caller's pipe.
void StartDial(const Request& request, CUniqueHandle pipe) {
    auto link = std::make_shared<Connection>();
    Reply reply{};
    {
        std::lock_guard lock(g_mutex);
        link->handle = g_nextHandle++;
        link->dial = request;
        g_connections[link->handle] = link;
        reply.connection = InfoOf(*link);
    }
    if (!PipeWrite(pipe.Get(), &reply, sizeof reply)) {
        std::lock_guard lock(g_mutex);
        HangUp(*link);  // the caller is gone before it heard of its dial
    }
    std::thread(RunConnection, link, std::move(pipe)).detach();
}

Reply Answer(const Request& request) {
    Reply reply{};
    std::lock_guard lock(g_mutex);
    const auto found = g_connections.find(request.handle);
    Connection* link = found == g_connections.end() ? nullptr : found->second.get();
    switch (request.op) {
        case Op::HangUp:
            if (link == nullptr) {
                reply.result = ERROR_INVALID_HANDLE;
            } else if (!link->hangingUp) {
                HangUp(*link);
            }
            break;
        case Op::Status:
            if (link == nullptr) {
                reply.result = ERROR_INVALID_HANDLE;
            } else {
                reply.connection = InfoOf(*link);
            }
            break;
        case Op::Statistics:
            if (link == nullptr || link->state != RASCS_Connected) {
                reply.result = ERROR_INVALID_HANDLE;
            } else {
                const auto ms =
                    static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               Clock::now() - link->connectedAt)
                                               .count());
                const ULONGLONG bytes =
                    link->dial.bytesAtStart + link->dial.bytesPerSecond * ms / 1000;
                // RAS's counters are 32 bits wide.
                reply.bytesSent = static_cast<DWORD>(bytes);
                reply.bytesReceived = static_cast<DWORD>(bytes * 2);
                reply.durationMs = static_cast<DWORD>(ms);
            }
            break;
        case Op::Connections:
            for (const auto& [handle, each] : g_connections) {
                if (reply.count < kMaxConnections) {
                    reply.connections[reply.count++] = InfoOf(*each);
                }
            }
            break;
        default:
            reply.result = ERROR_INVALID_PARAMETER;
            break;
    }
    return reply;
}

void ServeCaller(CUniqueHandle pipe) {
    Request request{};
    if (PipeRead(pipe.Get(), &request, sizeof request)) {
        if (request.op == Op::Dial) {
            StartDial(request, std::move(pipe));
        } else {
            const Reply reply = Answer(request);
            PipeWrite(pipe.Get(), &reply, sizeof reply);
            ::FlushFileBuffers(pipe.Get());
        }
    }
    {
        std::lock_guard lock(g_mutex);
        --g_callers;
    }
    ::SetEvent(g_changed.Get());
}

// Waits for the next caller on the pipe; false once the service has been idle for a moment.
bool WaitForCaller(HANDLE pipe, HANDLE connected) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = connected;
    if (::ConnectNamedPipe(pipe, &overlapped) || ::GetLastError() == ERROR_PIPE_CONNECTED) {
        return true;
    }
    if (::GetLastError() != ERROR_IO_PENDING) {
        return false;
    }
    for (;;) {
        const HANDLE waits[2] = {connected, g_changed.Get()};
        const DWORD result =
            ::WaitForMultipleObjects(2, waits, FALSE, Idle() ? kIdleGraceMs : INFINITE);
        if (result == WAIT_OBJECT_0) {
            DWORD ignored = 0;
            return ::GetOverlappedResult(pipe, &overlapped, &ignored, FALSE) != FALSE;
        }
        if (result == WAIT_TIMEOUT && Idle()) {
            ::CancelIoEx(pipe, &overlapped);
            DWORD ignored = 0;
            ::GetOverlappedResult(pipe, &overlapped, &ignored, TRUE);
            return false;
        }
    }
}

}  // namespace

int wmain() {
    // One service per prefix: a second one waits until the first, which is ending, has gone.
    CUniqueHandle single(::CreateMutexW(nullptr, FALSE, kServiceMutex));
    const DWORD owned = ::WaitForSingleObject(single.Get(), 10000);
    if (owned != WAIT_OBJECT_0 && owned != WAIT_ABANDONED) {
        return 1;
    }
    CUniqueHandle ready(::CreateEventW(nullptr, TRUE, FALSE, kReadyEvent));
    g_changed.Reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    CUniqueHandle connected(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const auto newInstance = [] {
        return CUniqueHandle(::CreateNamedPipeW(
            kPipeName, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
            PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES,
            sizeof(Reply), sizeof(Request), 0, nullptr));
    };
    CUniqueHandle listening = newInstance();
    while (listening.Valid()) {
        ::SetEvent(ready.Get());
        ::ResetEvent(connected.Get());
        if (!WaitForCaller(listening.Get(), connected.Get())) {
            break;
        }
        // The next caller's instance is there before this caller's can go: while the service
        // runs, a caller never finds the pipe missing, which would read as no service.
        CUniqueHandle next = newInstance();
        {
            std::lock_guard lock(g_mutex);
            ++g_callers;
        }
        std::thread(ServeCaller, std::move(listening)).detach();
        listening = std::move(next);
    }
    ::ResetEvent(ready.Get());
    ::ReleaseMutex(single.Get());
    return 0;
}
