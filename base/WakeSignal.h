#pragma once

// Wakes a thread that waits (WaitForAny) on Waitable(), from any other thread: a pipe on POSIX,
// a manual-reset event on Windows. It stays signalled until drained.
#ifdef _WIN32
#include "base/win32/WakeEvent.h"
using CWakeSignal = CWakeEvent;
#else
#include "base/posix/WakePipe.h"
using CWakeSignal = CWakePipe;
#endif
