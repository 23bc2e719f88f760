#pragma once

#include <atomic>

#include "dialup/RasApi.h"
#include "modem/ModemEventTarget.h"

// The one dial-up connection of the process. Each value is a single word, read and written
// whole by the window's thread, the dial notifier's thread and the modem worker.
extern std::atomic<HRASCONN> g_hRasConn;
extern std::atomic<int> g_bRasConnected;
extern std::atomic<int> g_bRasDialing;
extern std::atomic<IModemEventTarget*> g_pNotifyWnd;
