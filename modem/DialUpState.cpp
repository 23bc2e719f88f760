/*
 * Defines the shared dial-up globals: no connection, no dial, no window.
 */
#include "modem/DialUpState.h"

std::atomic<HRASCONN> g_hRasConn{kNoRasConn};
std::atomic<int> g_bRasConnected{0};
std::atomic<int> g_bRasDialing{0};
std::atomic<IModemEventTarget*> g_pNotifyWnd{nullptr};
