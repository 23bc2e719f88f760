/*
 * Opens a raw pty pair and keeps both ends: the master for the simulator's reads and writes, the
 * slave so that clients come and go without the master seeing a hang-up. ReleaseClientEnd and
 * HoldClientEnd let go of the slave and take it back by its path; Close drops both.
 */
#include "sim/PseudoTerminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>
#include <cstring>

namespace sim {

bool CPseudoTerminal::Open(std::string* error) {
    CUniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    char name[128] = {};
    if (!master.Valid() || ::grantpt(master.Get()) != 0 || ::unlockpt(master.Get()) != 0 ||
        ::ptsname_r(master.Get(), name, sizeof name) != 0) {
        *error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    CUniqueFd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    termios tio{};
    if (!slave.Valid() || ::tcgetattr(slave.Get(), &tio) != 0) {
        *error = std::string("cannot open ") + name + ": " + std::strerror(errno);
        return false;
    }
    // Raw from the start: no echo of what the simulator writes, no newline translation.
    ::cfmakeraw(&tio);
    ::tcsetattr(slave.Get(), TCSANOW, &tio);
    ::fcntl(master.Get(), F_SETFL, ::fcntl(master.Get(), F_GETFL) | O_NONBLOCK);
    m_master = std::move(master);
    m_slave = std::move(slave);
    m_slavePath = name;
    return true;
}

void CPseudoTerminal::HoldClientEnd(bool discard) {
    if (!m_master.Valid() || m_slave.Valid()) {
        return;
    }
    m_slave.Reset(::open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    // TCIFLUSH on the slave drops the bytes the master wrote that no client has read.
    if (discard && m_slave.Valid()) {
        ::tcflush(m_slave.Get(), TCIFLUSH);
    }
}

int CPseudoTerminal::Unread() const {
    int count = 0;
    // TIOCINQ on the slave counts its input queue, which is the simulator's output still unread.
    // The result is 0 when the slave is not held or the call fails.
    return m_slave.Valid() && ::ioctl(m_slave.Get(), TIOCINQ, &count) == 0 ? count : 0;
}

void CPseudoTerminal::Close() {
    m_slave.Reset();
    m_master.Reset();
}

}  // namespace sim
