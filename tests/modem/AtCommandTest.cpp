/*
 * Checks that FormatAtCommand puts a value in place of the pattern's %S only when the value holds
 * no control characters and the command stays within 127 bytes.
 */
#include <gtest/gtest.h>

#include "modem/AtCommand.h"

TEST(AtCommand, FormatsSafeValuesThatFitAndRefusesTheRest) {
    // Without the value this command is 26 bytes long, so 101 bytes of value make 127 and 102 make
    // 128.
    const std::string pattern = "AT+CGDCONT=1,\"IPV4V6\",\"%S\"\r\n";
    struct Case {
        std::string value;
        bool accepted;
    };
    const Case cases[] = {
        {"internet.telekom", true},
        {"", true},
        {std::string(101, 'a'), true},  // exactly fills the 127 bytes
        {std::string(102, 'a'), false},
        {"web\"\r\nAT+CFUN=4", false},  // would end the command and add one
        {"a\rb", false},
        {"a\nb", false},
        {std::string("a\0b", 3), false},
        {"tab\there", false},
        {"del\x7f", false},
        {"caf\xc3\xa9", true},  // 8-bit text is not a command character
    };
    for (const Case& c : cases) {
        const auto command = FormatAtCommand(pattern, c.value);
        EXPECT_EQ(command.has_value(), c.accepted) << c.value;
        if (command) {
            // An accepted value appears unchanged, with nothing escaped.
            EXPECT_EQ(*command, "AT+CGDCONT=1,\"IPV4V6\",\"" + c.value + "\"\r\n");
        }
    }
}
