#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

// A program of ours running beside a test or benchmark, its standard output read through a
// pipe. Killed and reaped with the object if it still runs.
class CChildProcess {
  public:
    // args[0] is the program's path. env: its whole environment (empty: this process's).
    // quietErrors: its standard error goes to /dev/null.
    explicit CChildProcess(std::vector<std::string> args, std::vector<std::string> env = {},
                           bool quietErrors = false) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (quietErrors) {
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        }
        const auto pointers = [](std::vector<std::string>& strings) {
            std::vector<char*> list;
            for (std::string& s : strings) {
                list.push_back(s.data());
            }
            list.push_back(nullptr);
            return list;
        };
        auto argv = pointers(args);
        auto envp = pointers(env);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(),
                        env.empty() ? environ : envp.data()) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_out = out[0];
    }
    ~CChildProcess() {
        if (m_pid > 0) {
            End(SIGKILL);
        }
        if (m_out >= 0) {
            ::close(m_out);
        }
    }
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

    // What it printed until the text appeared or its output ended.
    const std::string& ReadUntil(const std::string& text) {
        char buffer[1024];
        for (ssize_t got; m_output.find(text) == std::string::npos &&
                          (got = ::read(m_out, buffer, sizeof buffer)) > 0;) {
            m_output.append(buffer, static_cast<std::size_t>(got));
        }
        return m_output;
    }

    // Sends the signal and waits for the end: the exit status, or -1 when it did not exit by
    // itself.
    int End(int signal) {
        ::kill(m_pid, signal);
        int status = 0;
        const bool reaped = ::waitpid(m_pid, &status, 0) == m_pid;
        m_pid = -1;
        return reaped && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Sends the signal and waits for the end, at most for the bound: the exit status (-1 when it
    // did not exit by itself), or nothing when it still ran (it is then killed).
    std::optional<int> EndWithin(int signal, std::chrono::milliseconds bound) {
        const int process = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
        ::kill(m_pid, signal);
        pollfd ended{process, POLLIN, 0};
        const bool inTime = process >= 0 && ::poll(&ended, 1, static_cast<int>(bound.count())) == 1;
        if (process >= 0) {
            ::close(process);
        }
        const int status = End(inTime ? 0 : SIGKILL);
        return inTime ? std::optional<int>(status) : std::nullopt;
    }

  private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_output;
};
