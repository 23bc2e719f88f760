#pragma once

#include <fcntl.h>
#include <unistd.h>

#include "base/Waitable.h"
#include "base/posix/UniqueFd.h"

// A pipe that wakes a thread waiting in poll() on its read end, from any other thread.
class CWakePipe {
  public:
    CWakePipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            m_read.Reset(fds[0]);
            m_write.Reset(fds[1]);
        }
    }

    // False when no pipe could be had.
    bool Valid() const { return m_read.Valid(); }
    // The descriptor to poll for POLLIN.
    int ReadFd() const { return m_read.Get(); }
    NativeWaitable Waitable() const { return m_read.Get(); }
    // Makes the read end readable until it is drained. Any thread.
    void Wake() {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(m_write.Get(), &byte, 1);
    }
    // Empties the pipe, for waits that are woken again and again.
    void Drain() {
        char bytes[64];
        while (::read(m_read.Get(), bytes, sizeof bytes) > 0) {
        }
    }

  private:
    CUniqueFd m_read;
    CUniqueFd m_write;
};
