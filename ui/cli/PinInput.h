#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "base/WakeSignal.h"

// Where qp715-cli takes the SIM's PIN from, other than its command line (where every user of the
// machine can read it).

// The PIN in the file's first line, or in standard input's for "-"; nothing, with one line for
// the user in *error, when it cannot be read or is not a PIN (4 to 8 digits).
std::optional<std::string> ReadPinFile(const std::string& path, std::string* error);

// The terminal that standard input is, for typing the PIN without echo.
class CPinPrompt {
  public:
    // Standard input is a terminal that can hide what is typed.
    static bool Available();
    // Asks until a PIN is typed; nothing when there is no terminal, at the end of its input, or
    // once Interrupt has been called. The prompt and the notes go to prompt; the terminal's
    // settings are as before when it returns.
    std::optional<std::string> Ask(std::ostream& prompt);
    // Any thread: ends an Ask under way, and every later one.
    void Interrupt() { m_interrupt.Wake(); }

  private:
    // One line typed without echo, asked for with the text on prompt only once the echo is off
    // and what was typed before has been thrown away: keys pressed as soon as the prompt shows
    // are never echoed. The line end follows on prompt (the Enter was not shown). Nothing at the
    // end of input, when the echo cannot be turned off, or at the interrupt. Lines longer than
    // kLongestPinLine are cut there.
    std::optional<std::string> ReadHiddenLine(std::ostream& prompt, const char* text);

    CWakeSignal m_interrupt;
};

// Longer lines are no PIN; they are read no further.
inline constexpr std::size_t kLongestPinLine = 64;
