#pragma once

#include <atomic>
#include <cstdint>

#include "modem/ModemEventTarget.h"

// A dial-up connection's handle (RAS's HRASCONN): the modem object starts with none and the
// dial-up above it keeps the one it dialled.
using HRASCONN = std::uintptr_t;
constexpr HRASCONN kNoRasConn = 0;

// The one dial-up connection of the process. Each value is a single word, read and written
// whole by the window's thread, the dial notifier's thread and the modem worker.
extern std::atomic<HRASCONN> g_hRasConn;
extern std::atomic<int> g_bRasConnected;
extern std::atomic<int> g_bRasDialing;
extern std::atomic<IModemEventTarget*> g_pNotifyWnd;
