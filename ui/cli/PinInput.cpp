/*
 * Takes the PIN from a file, from standard input, or typed at the terminal. A line is accepted
 * only when IsSimCode passes, and reading stops past kLongestPinLine so endless input is never
 * read whole.
 */
#include "ui/cli/PinInput.h"

#include <fstream>
#include <iostream>

#include "modem/AtCommand.h"

namespace {

// The line without its line end; nothing when it is longer than any PIN can be.
std::optional<std::string> FirstLine(std::istream& in) {
    std::string line;
    // Reads at most kLongestPinLine + 1 characters. Example: a 65-character line stops here and
    // yields nothing at the check below.
    for (char c; line.size() <= kLongestPinLine && in.get(c) && c != '\n';) {
        line += c;
    }
    // Drops the carriage return of a CRLF line end.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line.size() <= kLongestPinLine ? std::optional(line) : std::nullopt;
}

}  // namespace

std::optional<std::string> ReadPinFile(const std::string& path, std::string* error) {
    std::ifstream file;
    if (path != "-") {
        file.open(path);
    }
    // "-" means standard input; otherwise the file opened above, whose failure shows as a failed
    // stream.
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

std::optional<std::string> CPinPrompt::Ask(std::ostream& prompt) {
    for (;;) {
        const auto typed = ReadHiddenLine(prompt, "qp715-cli: PIN for the SIM: ");
        // Nothing is passed straight through, so end of input or an interrupt ends the loop. Typed
        // text that is not a PIN prompts again.
        if (!typed || IsSimCode(*typed)) {
            return typed;
        }
        prompt << "qp715-cli: a PIN is 4 to 8 digits\n";
    }
}
