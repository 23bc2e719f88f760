#pragma once

#include <cstddef>

// Something a thread can wait on until it is ready to be read or has been signalled: a file
// descriptor on POSIX, an event or other waitable handle on Windows.
#ifdef _WIN32
using NativeWaitable = void*;
inline const NativeWaitable kNoWaitable = nullptr;
#else
using NativeWaitable = int;
inline constexpr NativeWaitable kNoWaitable = -1;
#endif

// Waits until at least one of the items is ready, or timeoutMs has passed (-1: without limit);
// ready[i] tells which are. Items that are kNoWaitable are skipped. False when the wait itself
// failed (the caller must not spin on it).
bool WaitForAny(const NativeWaitable* items, std::size_t count, int timeoutMs, bool* ready);
