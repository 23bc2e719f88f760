/*
 * Tests the CLI's message and USSD commands against a simulator scenario. Option parsing must
 * reject codes carrying extra commands or line breaks, and combinations with other modes. Stored
 * SMS print as indented blocks or as one JSON object. USSD codes print the answer or the reason
 * none came, and an arriving SMS prints an event line.
 */
#include <gtest/gtest.h>

#include "tests/cli/CliRun.h"
#include "ui/cli/CliOptions.h"

namespace {

// Each sms line gives a sender, a time with its zone, and a text in which \n and \x1B are escapes.
// Each ussd line gives a code and its outcome; *103# has no line at all.
const char kScenario[] =
    "sms Telekom 2026-12-01T09:00:00+01:00 Ihr Datenvolumen ist zu 80 % verbraucht.\n"
    "sms +4917012345 2026-12-02T10:30:00-03:30 Rechnung 5 \u20AC \U0001F600\\nZeile \\x1B[2J\n"
    "ussd *100# after 1 answer Guthaben:\\n5,00 \u20AC\n"
    "ussd *101# ask 1 Ja\n"
    "ussd *102# error\n";

// Prepends the scenario file and the test profile to a command's own arguments.
std::vector<std::string> On(const std::string& scenario, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(),
                     {"--simulate=" + ScenarioFile(scenario), "--profile", ProfileName()});
    return arguments;
}

}  // namespace

TEST(CliOptions, MessagesAndUssdStandAloneAndTakeOnlyACode) {
    EXPECT_TRUE(ParseCliOptions({"--messages", "--json"}).options->messages);
    EXPECT_EQ(ParseCliOptions({"--ussd", "*100#"}).options->ussd, "*100#");
    // The rejected inputs are codes smuggling a CR LF, or a quote and semicolon, before another AT
    // command; a missing code; two modes at once; a positional command; and messages combined with
    // events.
    const std::vector<std::vector<std::string>> bad = {{"--ussd", "*100#\r\nAT+CFUN=4"},
                                                       {"--ussd", "*100#\",15;+CFUN=4"},
                                                       {"--ussd"},
                                                       {"--messages", "--ussd", "*1#"},
                                                       {"status", "--messages"},
                                                       {"--messages", "--events"}};
    for (const auto& arguments : bad) {
        EXPECT_FALSE(ParseCliOptions(arguments).options) << arguments.back();
    }
}

// Blocks newest first, the time with its zone, each line of a text indented, a control in it
// shown as '?'; as JSON one object.
TEST_F(Cli, MessagesArePrintedOneBlockEach) {
    // The later-dated message comes first although the scenario lists it second. Its escape prints
    // as ? and its \n splits the text into two indented lines.
    const Result readable = RunCli(On(kScenario, {"--messages"}));
    EXPECT_EQ(readable.status, 0) << readable.output;
    EXPECT_NE(readable.output.find("From: +4917012345\n"
                                   "Time: 2026-12-02T10:30:00-03:30\n"
                                   "  Rechnung 5 \u20AC \U0001F600\n"
                                   "  Zeile ?[2J\n"
                                   "\n"
                                   "From: Telekom\n"
                                   "Time: 2026-12-01T09:00:00+01:00\n"
                                   "  Ihr Datenvolumen ist zu 80 % verbraucht.\n"),
              std::string::npos)
        << readable.output;
    const Result json = RunCli(On(kScenario, {"--messages", "--json"}));
    EXPECT_EQ(json.status, 0) << json.output;
    EXPECT_NE(json.output.find("{\"messages\":[{\"sender\":\"+4917012345\",\"time\":\"2026-12-02T"
                               "10:30:00-03:30\",\"text\":\"Rechnung 5 \\u20ac \\ud83d\\ude00\\n"
                               "Zeile \\u001b[2J\",\"parts\":\"whole\"},{\"sender\":\"Telekom\""),
              std::string::npos)
        << json.output;
}

TEST_F(Cli, UssdPrintsTheAnswerOrWhyNoneCame) {
    const struct {
        const char* code;
        int status;
        std::string printed;
    } cases[] = {
        {"*100#", 0, "Guthaben:\n5,00 \u20AC\n"},
        {"*101#", 0, "1 Ja\n"},
        {"*102#", 1, "qp715-cli: USSD: the network or the module does not offer this service\n"},
        {"*103#", 1, "qp715-cli: USSD: the network does not offer this service\n"},
    };
    for (const auto& c : cases) {
        const Result result = RunCli(On(kScenario, {"--ussd", c.code}));
        EXPECT_EQ(result.status, c.status) << c.code << "\n" << result.output;
        // On success the whole output must equal the answer; on failure the error line need only
        // appear somewhere in the output.
        if (c.status == 0) {
            EXPECT_EQ(result.output, c.printed) << c.code;  // the answer alone
        } else {
            EXPECT_NE(result.output.find(c.printed), std::string::npos) << c.code << "\n"
                                                                        << result.output;
        }
    }
}

TEST_F(Cli, ANewMessagePrintsAnEventLine) {
    // The scenario delivers one SMS during the run. Its BEL prints as ?, and the message count
    // shown goes from 0 to 1.
    const Result result = RunCliUntil(On("at 2 sms Vodafone Pass endet\\x07 morgen\n", {}),
                                      "New message: Vodafone: Pass endet");
    EXPECT_NE(result.output.find("Messages: 0\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("New message: Vodafone: Pass endet? morgen\nMessages: 1\n"),
              std::string::npos)
        << result.output;
}
