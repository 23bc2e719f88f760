#include "ui/cli/PinInput.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iostream>

#include "modem/AtCommand.h"

namespace {

// Longer lines are no PIN; they are read no further.
constexpr std::size_t kLongestLine = 64;

// The line without its line end; nothing when it is longer than any PIN can be.
std::optional<std::string> FirstLine(std::istream& in) {
    std::string line;
    for (char c; line.size() <= kLongestLine && in.get(c) && c != '\n';) {
        line += c;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line.size() <= kLongestLine ? std::optional(line) : std::nullopt;
}

// The terminal without echo while it lives; its settings as before afterwards.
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
        if (line.size() <= kLongestLine) {
            line += c;
        }
    }
}

}  // namespace

std::optional<std::string> ReadPinFile(const std::string& path, std::string* error) {
    std::ifstream file;
    if (path != "-") {
        file.open(path);
    }
    std::istream& in = path == "-" ? std::cin : file;
    if (!in) {
        *error = "cannot read the PIN file " + path;
        return std::nullopt;
    }
    const auto line = FirstLine(in);
    if (!line || !IsSimCode(*line)) {
        *error = (path == "-" ? std::string("standard input") : path) +
                 " does not hold a PIN: 4 to 8 digits on the first line";
        return std::nullopt;
    }
    return line;
}

std::optional<std::string> AskPinOnTerminal(int input, std::ostream& prompt, int interrupt) {
    if (::isatty(input) == 0) {
        return std::nullopt;
    }
    const CNoEcho noEcho(input);
    if (!noEcho.Quiet()) {
        return std::nullopt;  // never read a PIN that the terminal shows
    }
    for (;;) {
        prompt << "qp715-cli: PIN for the SIM: " << std::flush;
        const auto typed = ReadTypedLine(input, interrupt);
        prompt << "\n" << std::flush;  // the Enter that the terminal did not show
        if (!typed || IsSimCode(*typed)) {
            return typed;
        }
        prompt << "qp715-cli: a PIN is 4 to 8 digits\n";
    }
}
