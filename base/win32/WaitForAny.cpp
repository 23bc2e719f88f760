/*
 * Waits on the items that have a handle until any one is signalled, then checks each item with a
 * zero-time wait to fill ready.
 */
#include <windows.h>

#include <vector>

#include "base/Waitable.h"

bool WaitForAny(const NativeWaitable* items, std::size_t count, int timeoutMs, bool* ready) {
    std::vector<HANDLE> handles;
    for (std::size_t i = 0; i < count; ++i) {
        ready[i] = false;
        if (items[i] != kNoWaitable) {
            handles.push_back(items[i]);
        }
    }
    // -1 maps to INFINITE; any other value is taken as milliseconds.
    const DWORD timeout = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
    DWORD result = WAIT_TIMEOUT;
    // With no handle to wait on, the timeout is spent asleep and the result stays WAIT_TIMEOUT, so
    // every item is reported not ready.
    if (handles.empty()) {
        ::Sleep(timeout);
    } else {
        result = ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                          timeout);
    }
    if (result == WAIT_FAILED) {
        return false;
    }
    // The wait names the first signalled handle only: every item is looked at.
    for (std::size_t i = 0; i < count; ++i) {
        ready[i] = items[i] != kNoWaitable && ::WaitForSingleObject(items[i], 0) == WAIT_OBJECT_0;
    }
    return true;
}
