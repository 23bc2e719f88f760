/*
 * Checks the PUK dialog's codes in a fixed order, gives the first problem, and words the count of
 * attempts left.
 */
#include "ui/CodeEntry.h"

#include "modem/AtCommand.h"

const char* PukEntryProblem(std::string_view puk, std::string_view newPin,
                            std::string_view repeat) {
    // The length is checked here because IsSimCode alone also accepts shorter codes.
    if (puk.size() != 8 || !IsSimCode(puk)) {
        return "The PUK has 8 digits.";
    }
    if (!IsSimCode(newPin)) {
        return "The new PIN has 4 to 8 digits.";
    }
    if (newPin != repeat) {
        return "The new PIN and its repetition differ.";
    }
    return nullptr;
}

std::string AttemptsText(int attemptsLeft) {
    // Only exactly 1 takes the singular; 0 gives "0 attempts left".
    return attemptsLeft == 1 ? "1 attempt left" : std::to_string(attemptsLeft) + " attempts left";
}
