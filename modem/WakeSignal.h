#pragma once

// Wakes a thread that waits (WaitForAny) on Waitable(), from any other thread: a pipe on POSIX,
// a manual-reset event on Windows. It stays signalled until drained.
#ifdef _WIN32
#include "modem/win32/WakeEvent.h"
using CWakeSignal = CWakeEvent;
#else
#include "modem/posix/WakePipe.h"
using CWakeSignal = CWakePipe;
#endif
