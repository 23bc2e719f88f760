#pragma once

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace sim {

// Writes the bytes to a non-blocking descriptor, waiting while it is full; a reader that stops
// reading must not hold the simulator for ever, so it gives up after about two seconds.
inline void WriteAllTo(int fd, std::string_view bytes) {
    std::size_t done = 0;
    for (int waits = 0; done < bytes.size() && waits < 20;) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EAGAIN) {
            pollfd ready{fd, POLLOUT, 0};
            ::poll(&ready, 1, 100);
            ++waits;
        } else {
            return;
        }
    }
}

// Reads what the non-blocking descriptor has: the count, 0 when nothing waits, -1 at its end
// or on an error.
inline int ReadSomeFrom(int fd, char* buffer, int size) {
    const ssize_t got = ::read(fd, buffer, static_cast<size_t>(size));
    if (got > 0) {
        return static_cast<int>(got);
    }
    return got < 0 && (errno == EAGAIN || errno == EINTR) ? 0 : -1;
}

}  // namespace sim
