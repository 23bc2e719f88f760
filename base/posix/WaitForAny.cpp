/*
 * Polls every item for input at once; a kNoWaitable item is -1, which poll ignores. Any revents
 * counts, so a hang-up or an error also marks an item ready.
 */
#include <poll.h>

#include <cerrno>
#include <vector>

#include "base/Waitable.h"

bool WaitForAny(const NativeWaitable* items, std::size_t count, int timeoutMs, bool* ready) {
    std::vector<pollfd> fds(count);
    for (std::size_t i = 0; i < count; ++i) {
        ready[i] = false;
        fds[i] = {items[i], POLLIN, 0};  // poll skips a negative descriptor
    }
    if (::poll(fds.data(), fds.size(), timeoutMs) < 0) {
        // An interrupted poll counts as a wait that returned with nothing ready.
        return errno == EINTR;
    }
    for (std::size_t i = 0; i < count; ++i) {
        ready[i] = fds[i].revents != 0;
    }
    return true;
}
