/*
 * Runs a shell command as the far end of a data call, joined to the simulator by a Unix socket
 * pair: one end becomes the command's standard input and output, and the simulator keeps the
 * other. Start ends any earlier command, spawns /bin/sh -c in a process group of its own and makes
 * its own end non-blocking. Close drops the socket, then ends and reaps the group. Running reports
 * only whether the socket is held.
 */
#include "sim/NetworkSide.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/posix/SpawnAttributes.h"
#include "sim/FdWrite.h"

extern char** environ;

namespace sim {

namespace {

// How long a command may take to end after SIGTERM before it is killed.
constexpr int kEndMs = 3000;

}  // namespace

CNetworkSide::~CNetworkSide() {
    Close();
}

bool CNetworkSide::Start(const std::string& command, std::string* error) {
    Close();
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        *error = std::string("cannot create a socket pair: ") + std::strerror(errno);
        return false;
    }
    CUniqueFd ours(pair[0]);
    CUniqueFd theirs(pair[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates on 0 and 1 lose close-on-exec, so the shell keeps them while both originals
    // close at exec; standard error stays the simulator's.
    posix_spawn_file_actions_adddup2(&actions, theirs.Get(), 0);
    posix_spawn_file_actions_adddup2(&actions, theirs.Get(), 1);
    // A process group of its own, so that ending the call reaches everything the shell started.
    const CSpawnAttributes attributes(CSpawnAttributes::Group::Own);
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    const int spawned = ::posix_spawn(&m_pid, "/bin/sh", &actions, attributes.Get(),
                                      const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        m_pid = -1;
        *error = std::string("cannot run /bin/sh: ") + std::strerror(spawned);
        return false;
    }
    ::fcntl(ours.Get(), F_SETFL, ::fcntl(ours.Get(), F_GETFL) | O_NONBLOCK);
    // Only this end is kept: the other closes as Start returns, so once the command exits, reads
    // see end of file and Read returns -1.
    m_socket = std::move(ours);
    return true;
}

bool CNetworkSide::Running() const {
    return m_socket.Valid();
}

NativeWaitable CNetworkSide::Waitable() const {
    return m_socket.Get();
}

int CNetworkSide::Read(char* buffer, int size) {
    return ReadSomeFrom(m_socket.Get(), buffer, size);
}

void CNetworkSide::Write(std::string_view bytes) {
    WriteAllTo(m_socket.Get(), bytes);
}

void CNetworkSide::Close() {
    m_socket.Reset();
    if (m_pid < 0) {
        return;
    }
    // Signalled only before it is reaped, so the group id is still the command's.
    ::kill(-m_pid, SIGTERM);
    // The pidfd turns readable when the shell exits. If that does not happen within kEndMs, the
    // group is killed. Without a pidfd, waitpid just blocks until the shell ends.
    CUniqueFd exited(static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0)));
    pollfd fd{exited.Get(), POLLIN, 0};
    if (exited.Valid() && ::poll(&fd, 1, kEndMs) == 0) {
        ::kill(-m_pid, SIGKILL);
    }
    while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}

}  // namespace sim
