#include "dialup/pppd/PppdGuard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/posix/UniqueFd.h"

namespace fs = std::filesystem;

namespace {

// The guard's end of the program's pipe, once the guard has set itself up.
constexpr int kHold = 4;

// Closes every descriptor from first on.
void CloseFrom(int first) {
    if (::close_range(static_cast<unsigned>(first), ~0U, 0) == 0) {
        return;
    }
    rlimit limit{};
    const rlim_t end = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                           ? limit.rlim_cur
                           : 65536;
    for (rlim_t fd = static_cast<rlim_t>(first); fd < end; ++fd) {
        ::close(static_cast<int>(fd));
    }
}

// The guard's exit status for pppd's end.
[[noreturn]] void EndAs(const siginfo_t& ended) {
    ::_exit(ended.si_code == CLD_EXITED ? ended.si_status : 128 + ended.si_status);
}

// The guard, in the program's forked copy: from here on only calls that are safe after a fork
// of a program with threads (no allocation, no locks), and no return.
[[noreturn]] void RunGuard(const PppdLaunch& launch) {
    ::prctl(PR_SET_NAME, kPppdGuardName);
    // Signals as a new program has them: the forking thread's mask and the program's handlers
    // are not the guard's.
    struct sigaction initial {};
    initial.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        ::sigaction(signal, &initial, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    // pppd's descriptors in their places: first moved above them, so that no dup2 below
    // overwrites a source; nothing else of the program's stays open.
    const int null = ::fcntl(::open("/dev/null", O_RDWR), F_DUPFD, 10);
    const int log = ::fcntl(launch.log, F_DUPFD, 10);
    const int password = ::fcntl(launch.password, F_DUPFD, 10);
    const int hold = ::fcntl(launch.hold, F_DUPFD, 10);
    if (null < 0 || log < 0 || password < 0 || hold < 0 || ::dup2(null, 0) < 0 ||
        ::dup2(log, 1) < 0 || ::dup2(log, 2) < 0 || ::dup2(password, 3) < 0 ||
        ::dup2(hold, kHold) < 0) {
        ::_exit(127);
    }
    CloseFrom(kHold + 1);

    // pppd's end and a request to end come as readable data; blocked first, so none is lost.
    sigset_t watched;
    sigemptyset(&watched);
    sigaddset(&watched, SIGCHLD);
    sigaddset(&watched, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &watched, nullptr);
    const int signals = ::signalfd(-1, &watched, 0);
    // Readable once pppd has had its time to end after the request.
    const int overdue = ::timerfd_create(CLOCK_MONOTONIC, 0);
    if (signals < 0 || overdue < 0) {
        ::_exit(127);  // pppd could not be watched: it does not start
    }
    itimerspec bound{};
    bound.it_value.tv_sec = static_cast<time_t>(launch.endBound.count() / 1000);
    bound.it_value.tv_nsec = static_cast<long>(launch.endBound.count() % 1000 * 1000000 + 1);
    const pid_t pppd = ::fork();
    if (pppd == 0) {
        CloseFrom(kHold);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(launch.path, launch.argv, launch.envp);
        ::_exit(127);
    }
    if (pppd < 0) {
        ::_exit(127);
    }
    // The guard keeps only what it watches. The terminal's Ctrl-C and hang-up reach pppd too,
    // which ends on them; the guard stays to see it end.
    ::dup2(0, 1);
    ::dup2(0, 2);
    ::close(3);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (const int signal : {SIGINT, SIGHUP, SIGQUIT}) {
        ::sigaction(signal, &ignore, nullptr);
    }

    siginfo_t ended{};
    bool asked = false;
    bool killed = false;
    for (;;) {
        // The pipe is watched until pppd has been asked to end: its end of file (every copy of
        // the program's end closed) is the request. From then on, the bound.
        pollfd fds[3] = {{signals, POLLIN, 0},
                         {asked ? -1 : kHold, POLLIN, 0},
                         {asked && !killed ? overdue : -1, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::kill(pppd, SIGKILL);  // it cannot be watched: it ends now
            ::waitid(P_PID, static_cast<id_t>(pppd), &ended, WEXITED);
            EndAs(ended);
        }
        bool end = fds[1].revents != 0;
        if (fds[0].revents != 0) {
            signalfd_siginfo received{};
            end |= ::read(signals, &received, sizeof received) ==
                       static_cast<ssize_t>(sizeof received) &&
                   received.ssi_signo == SIGTERM;
            // pppd is the guard's child until it is reaped here, so the signal below can never
            // reach a process that has its id later.
            ended.si_pid = 0;
            if (::waitid(P_PID, static_cast<id_t>(pppd), &ended, WEXITED | WNOHANG) == 0 &&
                ended.si_pid == pppd) {
                EndAs(ended);
            }
        }
        if (end && !asked) {
            ::kill(pppd, SIGTERM);
            ::timerfd_settime(overdue, 0, &bound, nullptr);
            asked = true;
        }
        if (fds[2].revents != 0) {
            ::kill(pppd, SIGKILL);  // still not reaped, so still pppd
            killed = true;
        }
    }
}

std::string ReadProcFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first number of a field of /proc/<pid>/status ("Uid" gives the real user); -1 without it.
long StatusNumber(const std::string& status, const std::string& field) {
    const std::string key = "\n" + field + ":\t";
    const std::size_t at = status.find(key);
    return at == std::string::npos ? -1
                                   : std::strtol(status.c_str() + at + key.size(), nullptr, 10);
}

}  // namespace

pid_t StartGuardedPppd(const PppdLaunch& launch) {
    const pid_t guard = ::fork();
    if (guard == 0) {
        RunGuard(launch);
    }
    return guard;
}

bool EndLeftoverPppd(const fs::path& pidFile, const fs::path& folder) {
    std::ifstream file(pidFile);
    long pid = 0;
    if (!(file >> pid) || pid <= 1 || pid > INT_MAX) {
        return false;
    }
    // The process itself, whatever has its id later: the signal below reaches it or nothing.
    const CUniqueFd process(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!process.Valid()) {
        return false;
    }
    const fs::path proc = "/proc/" + std::to_string(pid);
    const std::string status = ReadProcFile(proc / "status");
    if (ReadProcFile(proc / "comm") != "pppd\n" ||
        StatusNumber(status, "Uid") != static_cast<long>(::getuid())) {
        return false;
    }
    // A guard that still runs has its program, or is ending pppd already. A parent that cannot
    // be seen is not taken for gone.
    const long parent = StatusNumber(status, "PPid");
    const std::string parentName =
        parent > 0 ? ReadProcFile("/proc/" + std::to_string(parent) + "/comm") : std::string();
    if (parentName.empty() || parentName == std::string(kPppdGuardName) + "\n") {
        return false;
    }
    // Its arguments, each ended by a NUL: one after the program's path names a file of ours.
    const std::string arguments = ReadProcFile(proc / "cmdline");
    const std::string ours = (folder / "").string();
    bool forOurEntry = false;
    for (std::size_t end = arguments.find('\0');
         end != std::string::npos && end + 1 < arguments.size();
         end = arguments.find('\0', end + 1)) {
        forOurEntry |= arguments.compare(end + 1, ours.size(), ours) == 0;
    }
    return forOurEntry && ::syscall(SYS_pidfd_send_signal, process.Get(), SIGTERM, nullptr, 0) == 0;
}
