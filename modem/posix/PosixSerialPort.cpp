#include "modem/posix/PosixSerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

// Quiet gap that ends a burst.
constexpr int kBurstGapMs = 1;
// How long a write may wait for the driver to take its bytes.
constexpr auto kWriteLimit = std::chrono::milliseconds(500);

// Raw 9600 8N1; every other flag (flow control above all) stays as the driver set it.
bool Configure(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        return false;
    }
    tio.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    tcsetattr(fd, TCSANOW, &tio);  // a refused setting leaves the port as it is
    return true;
}

}  // namespace

std::unique_ptr<ISerialPort> MakeSerialPort() {
    return std::make_unique<CPosixSerialPort>();
}

ISerialPort::OpenResult CPosixSerialPort::Open(const std::string& portName) {
    CUniqueFd fd(::open(portName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) {
        // EBUSY: another program holds the tty in exclusive mode.
        return errno == EBUSY ? OpenResult::InUse : OpenResult::Failed;
    }
    if (!::isatty(fd.Get())) {
        return OpenResult::Failed;
    }
    // The lock keeps out every copy of this program, root's too; exclusive mode keeps out other
    // programs that open the tty after us (terminal programs, a modem daemon).
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK ? OpenResult::InUse : OpenResult::Failed;
    }
    if (!Configure(fd.Get())) {
        return OpenResult::Failed;
    }
    ::ioctl(fd.Get(), TIOCEXCL);  // refused by some drivers; the lock still holds
    m_fd = std::move(fd);
    return OpenResult::Opened;
}

int CPosixSerialPort::ReadBurst(char* buffer, int size, int waitMs) {
    int count = 0;
    int timeout = waitMs;
    while (count < size) {
        pollfd fds[2] = {{m_fd.Get(), POLLIN, 0}, {m_interrupt.ReadFd(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return count > 0 ? count : kFailed;
        }
        if (fds[1].revents != 0) {
            return count > 0 ? count : kNothing;
        }
        if (ready == 0) {
            break;  // quiet gap: the burst is complete
        }
        const ssize_t got = ::read(m_fd.Get(), buffer + count, static_cast<size_t>(size - count));
        if (got > 0) {
            count += static_cast<int>(got);
            timeout = kBurstGapMs;
        } else if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        } else {
            // End of file or an error such as EIO after a hang-up.
            return count > 0 ? count : kFailed;
        }
    }
    return count;
}

void CPosixSerialPort::InterruptRead() {
    m_interrupt.Wake();
}

bool CPosixSerialPort::Write(std::string_view data) {
    const auto deadline = std::chrono::steady_clock::now() + kWriteLimit;
    while (!data.empty()) {
        const ssize_t written = ::write(m_fd.Get(), data.data(), data.size());
        if (written > 0) {
            data.remove_prefix(static_cast<size_t>(written));
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd fd{m_fd.Get(), POLLOUT, 0};
        ::poll(&fd, 1, static_cast<int>(left.count()));
    }
    return true;
}

void CPosixSerialPort::Close() {
    if (m_fd.Valid()) {
        ::ioctl(m_fd.Get(), TIOCNXCL);  // the tty would stay exclusive after us otherwise
    }
    m_fd.Reset();
}
