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
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::seconds;

  public:
    // Where its standard error goes: where this process's goes, nowhere, into the pipe with its
    // standard output, or to the terminal that is its input.
    enum class Errors { Shown, Quiet, WithOutput, OnInput };

    // args[0] is the program's path. env: its whole environment (empty: this process's).
    // input: the descriptor of its standard input (-1: this process's).
    explicit CChildProcess(std::vector<std::string> args, std::vector<std::string> env = {},
                           Errors errors = Errors::Shown, int input = -1) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (input >= 0) {
            posix_spawn_file_actions_adddup2(&actions, input, 0);
        }
        if (errors == Errors::Quiet) {
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        } else if (errors == Errors::WithOutput) {
            posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        } else if (errors == Errors::OnInput) {
            posix_spawn_file_actions_adddup2(&actions, input, 2);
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

    // What it printed until the text appeared (at or after the position from), its output ended,
    // or a generous bound passed.
    const std::string& ReadUntil(const std::string& text, std::size_t from = 0,
                                 Seconds bound = Seconds(60)) {
        const auto deadline = Clock::now() + bound;
        while (m_output.find(text, from) == std::string::npos && ReadMore(deadline)) {
        }
        return m_output;
    }
    // Everything it printed until its output ended (or the bound passed).
    const std::string& ReadToEnd(Seconds bound = Seconds(60)) {
        const auto deadline = Clock::now() + bound;
        while (ReadMore(deadline)) {
        }
        return m_output;
    }

    // Sends the signal and waits for the end: the exit status, or -1 when it did not exit by
    // itself.
    int End(int signal) {
        ::kill(m_pid, signal);
        return Wait();
    }
    // Waits until it ends by itself: the exit status, or -1 when it did not exit.
    int Wait() {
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
    // Appends what arrives by the deadline; false at the end of the output or the deadline.
    bool ReadMore(Clock::time_point deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd readable = {m_out, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char buffer[1024];
        const ssize_t got = ::read(m_out, buffer, sizeof buffer);
        if (got <= 0) {
            return false;
        }
        m_output.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_output;
};
