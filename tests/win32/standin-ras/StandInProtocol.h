#pragma once

// What the stand-in rasapi32.dll and its connection service (standin-rasman.exe) say to each
// other over a message-mode named pipe: one request and one reply for each call; a dial's pipe
// then carries the dial's notices until the dial has connected or failed.

#include <windows.h>

namespace standin {

inline constexpr wchar_t kPipeName[] = L"\\\\.\\pipe\\qp715-standin-ras";
// Held by the running service, so that only one serves the prefix.
inline constexpr wchar_t kServiceMutex[] = L"qp715-standin-ras-service";
// Set by the service once it takes calls.
inline constexpr wchar_t kReadyEvent[] = L"qp715-standin-ras-ready";
// The service's program, beside the DLL.
inline constexpr wchar_t kServiceProgram[] = L"standin-rasman.exe";

// How long the port stays open after a hang-up, as RAS takes a moment to release it.
inline constexpr DWORD kReleaseMs = 1000;

enum class Op : DWORD { Dial = 1, HangUp, Status, Statistics, Connections };

constexpr int kTextField = 260;  // every text below, with its zero

struct Request {
    Op op;
    DWORD handle;
    DWORD process;  // the caller's: a dial ends with it until it has connected
    // Dial: the entry, its device and number, the device's port, and the counters' start and
    // rate (bytes a second) the connection's statistics show.
    WCHAR entry[kTextField];
    WCHAR device[kTextField];
    WCHAR number[kTextField];
    WCHAR port[kTextField];
    ULONGLONG bytesAtStart;
    ULONGLONG bytesPerSecond;
};

struct ConnectionInfo {
    DWORD handle;
    DWORD state;
    DWORD error;
    WCHAR entry[kTextField];
    WCHAR device[kTextField];
    WCHAR number[kTextField];
};

constexpr int kMaxConnections = 8;

struct Reply {
    DWORD result;
    ConnectionInfo connection;  // Dial, Status
    // Statistics: RAS's 32-bit counters and the duration in milliseconds.
    DWORD bytesSent;
    DWORD bytesReceived;
    DWORD durationMs;
    DWORD count;  // Connections
    ConnectionInfo connections[kMaxConnections];
};

struct Notice {
    DWORD state;
    DWORD error;
};

}  // namespace standin
