#pragma once

#include <optional>
#include <ostream>
#include <string>

// Where qp715-cli takes the SIM's PIN from, other than its command line (where every user of the
// machine can read it).

// The PIN in the file's first line, or in standard input's for "-"; nothing, with one line for
// the user in *error, when it cannot be read or is not a PIN (4 to 8 digits).
std::optional<std::string> ReadPinFile(const std::string& path, std::string* error);

// Asks for the PIN on the terminal that input is, without echo, until a PIN is typed; nothing
// when input is not a terminal, at the end of its input, or once interrupt (a descriptor to poll)
// becomes readable. The prompt and the notes go to prompt; the terminal's settings are as before
// when it returns.
std::optional<std::string> AskPinOnTerminal(int input, std::ostream& prompt, int interrupt);
