// The terminal of a PIN prompt on POSIX: termios for the echo, a wait on the terminal and the
// interrupt together.

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>

#include "ui/cli/PinInput.h"

namespace {

// The terminal without echo while it lives, and without what was typed before it; its settings
// as before afterwards.
class CNoEcho {
  public:
    explicit CNoEcho(int terminal) : m_terminal(terminal) {
        if (::tcgetattr(terminal, &m_before) == 0) {
            termios quiet = m_before;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
            m_quiet = ::tcsetattr(terminal, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~CNoEcho() {
        if (m_quiet) {
            ::tcsetattr(m_terminal, TCSAFLUSH, &m_before);
        }
    }
    CNoEcho(const CNoEcho&) = delete;
    CNoEcho& operator=(const CNoEcho&) = delete;

    bool Quiet() const { return m_quiet; }

  private:
    int m_terminal;
    termios m_before{};
    bool m_quiet = false;
};

// One line typed on the terminal; nothing at the end of its input or at the interrupt.
std::optional<std::string> ReadTypedLine(int input, int interrupt) {
    std::string line;
    for (;;) {
        pollfd fds[2] = {{input, POLLIN, 0}, {interrupt, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (fds[1].revents != 0) {
            return std::nullopt;
        }
        char c = 0;
        if (::read(input, &c, 1) != 1) {
            return std::nullopt;
        }
        if (c == '\n') {
            return line;
        }
        if (line.size() <= kLongestPinLine) {
            line += c;
        }
    }
}

}  // namespace

bool CPinPrompt::Available() {
    return ::isatty(STDIN_FILENO) != 0;
}

std::optional<std::string> CPinPrompt::ReadHiddenLine(std::ostream& prompt, const char* text) {
    if (!Available()) {
        return std::nullopt;
    }
    const CNoEcho noEcho(STDIN_FILENO);
    if (!noEcho.Quiet()) {
        return std::nullopt;  // never read a PIN that the terminal shows
    }
    prompt << text << std::flush;
    auto line = ReadTypedLine(STDIN_FILENO, m_interrupt.ReadFd());
    prompt << "\n" << std::flush;
    return line;
}
