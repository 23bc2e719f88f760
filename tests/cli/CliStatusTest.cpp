// qp715-cli's forms for people and for programs: "status" as a block and as one JSON object for
// each state a modem can be in, the JSON event lines of a whole connection, and the words of
// the event lines. Every JSON line is parsed back and compared by value.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/posix/UniqueFd.h"
#include "dialup/RasApi.h"
#include "modem/ModemEvents.h"
#include "tests/cli/CliRun.h"
#include "ui/cli/JsonText.h"
#include "ui/cli/ModemReport.h"
#include "ui/cli/ReadableText.h"

using nlohmann::json;
using std::chrono::system_clock;

namespace {

// The lines of the output that qp715-cli wrote on standard output (its messages for the user
// on standard error, a keyring that does not answer among them, start with its name).
std::vector<std::string> OutputLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream stream(output);
    // getline drops each newline and still yields a last line that has none, so output cut off
    // mid-line keeps its tail.
    for (std::string line; std::getline(stream, line);) {
        // The prefix test looks only at position 0, so it is a starts-with check. A warning line
        // that begins with the name is dropped, while a JSON line that carries the name further
        // along is kept.
        if (line.rfind("qp715-cli: ", 0) != 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The standard output part as one text, for comparing whole status blocks with Block().
std::string StandardOutput(const std::string& output) {
    std::string text;
    for (const std::string& line : OutputLines(output)) {
        // Each kept line gets its newline back, the last one too, so the text ends in "\n" just as
        // every block built by Block() does.
        text += line + "\n";
    }
    return text;
}

// "2025-03-01T12:00:00.250Z" as a time; nothing for any other form.
std::optional<system_clock::time_point> ParseTime(const std::string& text) {
    int year = 0;
    unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0, milli = 0;
    char zone = 0;
    int used = 0;
    // sscanf does not count %n in its result, so 8 means all eight fields were read. used == 24
    // together with the size check means the zone letter is the last character and nothing trails
    // it.
    if (text.size() != 24 ||
        std::sscanf(text.c_str(), "%4d-%2u-%2uT%2u:%2u:%2u.%3u%c%n", &year, &month, &day, &hour,
                    &minute, &second, &milli, &zone, &used) != 8 ||
        used != 24 || zone != 'Z') {
        return std::nullopt;
    }
    using namespace std::chrono;
    // year_month_day::ok() rejects a day that the month lacks, such as a 30th of February.
    const year_month_day date{std::chrono::year(year), std::chrono::month(month),
                              std::chrono::day(day)};
    // The clock fields are checked by hand because the sum below would silently carry an hour of
    // 24 into the next day.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    // %3u caps the fraction at three digits, so milli stays below 1000. The sum is a time point in
    // milliseconds that compares directly with the run's bounds.
    return sys_days(date) + hours(hour) + minutes(minute) + seconds(second) + milliseconds(milli);
}

// The object's "time" is a JSON time within the run; it goes, so that the rest compares by value.
void TakeTime(json& object, system_clock::time_point from, system_clock::time_point to) {
    // An ASSERT here returns only from TakeTime; the calling test goes on with the object as it
    // stands.
    ASSERT_TRUE(object.contains("time")) << object;
    const auto time = ParseTime(object["time"].get<std::string>());
    ASSERT_TRUE(time) << object;
    // The printed time holds whole milliseconds only, so it may lie a fraction below from.
    // Flooring from to milliseconds lets such a time pass.
    EXPECT_GE(*time, std::chrono::floor<std::chrono::milliseconds>(from)) << object;
    EXPECT_LE(*time, to) << object;
    // Without its time the object equals an expected json that holds no "time" key.
    object.erase("time");
}

// The value after "<label>:" in a status block, replaced there by "<label>".
std::string TakeValue(std::string& block, const std::string& label) {
    // find takes the first match, so only a label that appears once in the block works. Port,
    // Duration, Received and Sent each appear once; State appears twice and is never taken.
    const std::string key = "  " + label + ":";
    const auto at = block.find(key);
    // A missing label returns an empty value and leaves the block as it was, so the callers'
    // starts-with checks fail.
    if (at == std::string::npos) {
        return {};
    }
    // start skips the padding that aligns the values. Replacing only the value keeps label and
    // padding, so "  Port:         /dev/pts/3\n" becomes "  Port:         <Port>\n", as Block()
    // writes it.
    const auto start = block.find_first_not_of(' ', at + key.size());
    const auto end = block.find('\n', start);
    const std::string value = block.substr(start, end - start);
    block.replace(start, end - start, "<" + label + ">");
    return value;
}

// One run of the CLI together with the wall-clock times around it, so that a time printed in its
// JSON can be checked to lie within the run.
struct StatusRun {
    int status = -1;
    std::string output;
    system_clock::time_point from;
    system_clock::time_point to;
};

StatusRun RunStatus(std::vector<std::string> arguments) {
    StatusRun run;
    // from is taken before the child starts and to after it has ended, so any time the child
    // prints lies between them.
    run.from = system_clock::now();
    const Result result = RunCli(arguments);
    run.to = system_clock::now();
    run.status = result.status;
    run.output = result.output;
    return run;
}

// What the modem reports about itself when it answers at all.
const json kIdentity = {{"manufacturer", "Cinterion"},
                        {"model", "ELS62-E"},
                        {"firmware", "REVISION 01.000"},
                        {"imei", "351234567890123"},
                        {"port", "<port>"}};

// The identity lines match kIdentity, with the port already in the replaced form TakeValue leaves.
// Each of sim, network and link supplies its own lines, each ending in "\n".
std::string Block(const std::string& sim, const std::string& network, const std::string& link) {
    return "Modem\n"
           "  Manufacturer: Cinterion\n"
           "  Model:        ELS62-E\n"
           "  Firmware:     REVISION 01.000\n"
           "  IMEI:         351234567890123\n"
           "  Port:         <Port>\n"
           "SIM\n" +
           sim + "Network\n" + network + "Connection\n" + link;
}

}  // namespace

// For each state the modem can be in: the block a person reads and the object a program reads,
// from the same kind of run; the exit status says whether a modem answered.
TEST_F(Cli, StatusReportsEachStateOfTheModemAsABlockAndAsOneJsonObject) {
    // One modem state, with its expected readable block and JSON object.
    struct Case {
        const char* name;
        const char* scenario;  // nullptr: no simulator, and this machine has no modem
        std::vector<std::string> arguments;
        int status;
        std::string block;  // standard output of the readable form
        json object;
    };
    // The SIM, network and connection lines shared by the cases whose modem has unlocked and found
    // LTE.
    const std::string ready = "  State:        ready\n  ICCID:        89490200001234567890\n";
    const std::string lte =
        "  Operator:     Telekom.de\n  Technology:   LTE\n"
        "  Signal:       4 of 5 bars (Good, 80 %)\n";
    const std::string idle =
        "  State:        disconnected\n  APN:          internet.t-d1.de\n"
        "  Duration:     00:00:00\n  Received:     0.00 MB\n  Sent:         0.00 MB\n";
    const json readySim = {
        {"state", "ready"}, {"iccid", "89490200001234567890"}, {"attempts", nullptr}};
    const json lteNetwork = {{"radio", "on"}, {"technology", "LTE"}, {"operator", "Telekom.de"}};
    const json goodSignal = {{"level", 4}, {"quality", "Good"}, {"percent", 80}};
    // A connection with all figures at zero. apn is null when none is known yet, as in the sim-pin
    // and searching cases.
    const auto link = [](const char* state, const json& apn) {
        return json{{"state", state}, {"apn", apn}, {"duration", 0}, {"received", 0}, {"sent", 0}};
    };
    // With no modem every section is null and only the error is set; the same words go to standard
    // error.
    const json failed = {{"modem", nullptr},      {"sim", nullptr},
                         {"network", nullptr},    {"signal", nullptr},
                         {"connection", nullptr}, {"error", "No Modem Found!!"}};
    // The connected case holds placeholders for duration and totals. They grow while it runs, so
    // the checks below test ranges and then write the same placeholders into the output.
    const Case cases[] = {
        {"no-modem", nullptr, {}, 1, "", failed},
        {"sim-pin",
         "sim pin 2468\n",
         {},
         0,
         Block("  State:        PIN required (3 attempts left)\n  ICCID:        unknown\n",
               "  Operator:     unknown\n  Technology:   unknown\n  Signal:       unknown\n",
               "  State:        disconnected\n  APN:          unknown\n  Duration:     00:00:00\n"
               "  Received:     0.00 MB\n  Sent:         0.00 MB\n"),
         {{"modem", kIdentity},
          {"sim", {{"state", "pin-required"}, {"iccid", nullptr}, {"attempts", 3}}},
          {"network", {{"radio", "on"}, {"technology", nullptr}, {"operator", nullptr}}},
          {"signal", nullptr},
          {"connection", link("disconnected", nullptr)},
          {"error", nullptr}}},
        {"searching",
         "tech searching\n",
         {},
         0,
         Block(ready,
               "  Operator:     unknown\n  Technology:   none (no service)\n"
               "  Signal:       0 of 5 bars (No Signal, 0 %)\n",
               "  State:        disconnected\n  APN:          unknown\n  Duration:     00:00:00\n"
               "  Received:     0.00 MB\n  Sent:         0.00 MB\n"),
         {{"modem", kIdentity},
          {"sim", readySim},
          {"network", {{"radio", "on"}, {"technology", "none"}, {"operator", nullptr}}},
          {"signal", {{"level", 0}, {"quality", "No Signal"}, {"percent", 0}}},
          {"connection", link("disconnected", nullptr)},
          {"error", nullptr}}},
        {"lte-good",
         "",
         {},
         0,
         Block(ready, lte, idle),
         {{"modem", kIdentity},
          {"sim", readySim},
          {"network", lteNetwork},
          {"signal", goodSignal},
          {"connection", link("disconnected", "internet.t-d1.de")},
          {"error", nullptr}}},
        // The connection's totals start beyond 4 GiB received and 1 MB sent.
        {"connected",
         "rates 48000 6000 5000000000 1000000\n",
         {"--connect"},
         0,
         Block(ready, lte,
               "  State:        connected\n  APN:          internet.t-d1.de\n"
               "  Duration:     <Duration>\n  Received:     <Received>\n  Sent:         <Sent>\n"),
         {{"modem", kIdentity},
          {"sim", readySim},
          {"network", lteNetwork},
          {"signal", goodSignal},
          {"connection",
           {{"state", "connected"},
            {"apn", "internet.t-d1.de"},
            {"duration", "<duration>"},
            {"received", "<received>"},
            {"sent", "<sent>"}}},
          {"error", nullptr}}},
    };

    // Each case in both forms, all at once: every run waits for its modem, not for the others.
    std::map<std::string, std::future<StatusRun>> runs;
    // Both forms of every case start before any result is read: ten runs at once. Each may take up
    // to its 90-second bound, which in turn would add up.
    for (const Case& c : cases) {
        for (const bool asJson : {false, true}) {
            std::vector<std::string> arguments = {"status", "--seconds", "90"};
            if (asJson) {
                arguments.push_back("--json");
            }
            if (c.scenario != nullptr) {
                // Each case gets a scenario file named after it, so runs in parallel never write
                // over one another's.
                const std::string path = ::testing::TempDir() + "/" + ProfileName() + "-" + c.name;
                std::ofstream(path) << c.scenario;
                // The profile differs between the readable and the JSON run of a case too, so no
                // two runs at once share a profile.
                arguments.insert(arguments.end(),
                                 {"--simulate=" + path, "--profile",
                                  ProfileName() + "-" + c.name + (asJson ? "-json" : "")});
            }
            arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
            // The key is the case name for the readable form and the name plus " json" for the
            // JSON form; the loop below reads them back by the same keys.
            runs[std::string(c.name) + (asJson ? " json" : "")] =
                std::async(std::launch::async, RunStatus, arguments);
        }
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // get() waits for that run alone. The runs went on together, so reading them in order
        // costs no extra time.
        StatusRun readable = runs[c.name].get();
        EXPECT_EQ(readable.status, c.status) << readable.output;
        if (c.status != 0) {
            // The reason goes to standard error, which OutputLines drops, so it is looked for in
            // the whole output.
            EXPECT_NE(readable.output.find("qp715-cli: No Modem Found!!\n"), std::string::npos);
        }
        readable.output = StandardOutput(readable.output);
        if (c.scenario != nullptr) {
            // Only simulator runs report a port. The no-modem case prints no block, and its
            // expected block is empty.
            EXPECT_EQ(TakeValue(readable.output, "Port").rfind("/dev/", 0), 0u) << readable.output;
        }
        if (c.arguments == std::vector<std::string>{"--connect"}) {
            // A duration starting "00:0" means the connection has run less than ten minutes.
            EXPECT_EQ(TakeValue(readable.output, "Duration").rfind("00:0", 0), 0u);
            // 5000000000 and 1000000 bytes and what a minute or two adds to them.
            const double received = std::stod(TakeValue(readable.output, "Received"));
            const double sent = std::stod(TakeValue(readable.output, "Sent"));
            EXPECT_GE(received, 4768.37);
            EXPECT_LT(received, 4780.0);
            // 1000000 / 1048576 = 0.954 MB sent at the start. The bound of 2.0 allows about 1.1 MB
            // more, about 183 s at 6000 B/s.
            EXPECT_GE(sent, 0.95);
            EXPECT_LT(sent, 2.0);
        }
        // With every varying value replaced, the whole block compares as text.
        EXPECT_EQ(readable.output, c.block);

        StatusRun program = runs[std::string(c.name) + " json"].get();
        EXPECT_EQ(program.status, c.status) << program.output;
        const auto lines = OutputLines(program.output);
        // The JSON form writes exactly one line on standard output, on failure as well.
        ASSERT_EQ(lines.size(), 1u) << program.output;
        json object = json::parse(lines[0]);
        // The JSON run has its own from and to; its time is checked against those, not the
        // readable run's.
        TakeTime(object, program.from, program.to);
        if (c.scenario != nullptr) {
            ASSERT_TRUE(object["modem"]["port"].is_string()) << object;
            EXPECT_EQ(object["modem"]["port"].get<std::string>().rfind("/dev/", 0), 0u);
            // The port is replaced by the same placeholder kIdentity holds.
            object["modem"]["port"] = "<port>";
        }
        if (c.arguments == std::vector<std::string>{"--connect"}) {
            json& figures = object["connection"];
            // get<std::int64_t>() throws if a figure is not a number, failing the test there.
            const auto duration = figures["duration"].get<std::int64_t>();
            const auto received = figures["received"].get<std::int64_t>();
            const auto sent = figures["sent"].get<std::int64_t>();
            EXPECT_GE(duration, 0);
            // Totals grow from the scenario's start at the given rates. One second either way
            // allows for the rounding of duration: a duration of 3 allows 5000096000 to 5000192000
            // bytes received.
            EXPECT_GE(received, 5000000000 + 48000 * (duration - 1));
            EXPECT_LE(received, 5000000000 + 48000 * (duration + 1));
            EXPECT_GE(sent, 1000000 + 6000 * (duration - 1));
            EXPECT_LE(sent, 1000000 + 6000 * (duration + 1));
            // The figures are replaced only after their ranges passed, so the object then compares
            // by value.
            figures["duration"] = "<duration>";
            figures["received"] = "<received>";
            figures["sent"] = "<sent>";
        }
        EXPECT_EQ(object, c.object) << object.dump();
        if (c.status != 0) {
            EXPECT_NE(program.output.find("qp715-cli: No Modem Found!!\n"), std::string::npos);
        }
    }
}

// A port that never answers is no modem: the status says so within its bound.
TEST_F(Cli, StatusOfAPortThatNeverAnswersFailsWithTheReason) {
    // A pseudo-terminal whose far side nobody serves.
    CUniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    // Room for the path of the pseudo-terminal's far side.
    char port[128] = {};
    // The master stays open and nobody reads from it, so whatever the CLI writes to the port gets
    // no reply.
    ASSERT_TRUE(master.Valid() && ::grantpt(master.Get()) == 0 && ::unlockpt(master.Get()) == 0 &&
                ::ptsname_r(master.Get(), port, sizeof port) == 0);
    // The 2 seconds here are the bound that the expected error names.
    const StatusRun run = RunStatus(
        {"status", "--json", "--seconds", "2", "--port", port, "--profile", ProfileName()});
    // A port that never answers ends with status 1, the same as no modem at all.
    EXPECT_EQ(run.status, 1) << run.output;
    const auto lines = OutputLines(run.output);
    ASSERT_EQ(lines.size(), 1u) << run.output;
    json object = json::parse(lines[0]);
    TakeTime(object, run.from, run.to);
    EXPECT_EQ(object["error"], "the modem did not answer within 2 seconds") << object;
    EXPECT_TRUE(object["modem"].is_null()) << object;
    EXPECT_NE(run.output.find("qp715-cli: the modem did not answer within 2 seconds\n"),
              std::string::npos)
        << run.output;
}

// A whole connection as a program reads it: one object per line, each with its time, parsed back
// and compared by value; the password appears in none.
TEST_F(Cli, JsonLinesCarryEveryEventOfAConnection) {
    // Taken before the start, so every printed time can be checked to lie within the run.
    const auto from = system_clock::now();
    CChildProcess cli =
        StartCli({"--json", "--connect", "--simulate=" + ScenarioFile("rates 48000 6000\n"),
                  "--profile", ProfileName()});
    // The first statistics line comes only once the connection is up, so reading up to it covers
    // the whole dialogue before.
    const std::string tick = "\"event\":\"statistics\"";
    // ReadUntil returns what it read even if the text never came; the ASSERT tells those two cases
    // apart.
    const std::string first = cli.ReadUntil(tick);
    ASSERT_NE(first.find(tick), std::string::npos) << first;
    // Ctrl-C is a normal end, with status 0.
    EXPECT_EQ(cli.End(SIGINT), 0);
    const std::string output = cli.ReadToEnd();
    const auto to = system_clock::now();

    // Every standard output line must be JSON: json::parse throws on anything else and so fails
    // the test.
    std::vector<json> objects;
    for (const std::string& line : OutputLines(output)) {
        json object = json::parse(line);
        TakeTime(object, from, to);
        objects.push_back(object);
    }
    // The comparison is of whole objects, so an expected object lists every key of its line. The
    // manufacturer and the IMEI come as separate modem events.
    const auto has = [&](const json& expected) {
        return std::find(objects.begin(), objects.end(), expected) != objects.end();
    };
    const json expected[] = {
        {{"event", "modem"}, {"manufacturer", "Cinterion"}},
        {{"event", "modem"}, {"imei", "351234567890123"}},
        {{"event", "sim"},
         {"state", "ready"},
         {"iccid", "89490200001234567890"},
         {"attempts", nullptr}},
        {{"event", "network"}, {"radio", "on"}, {"technology", "LTE"}, {"operator", "Telekom.de"}},
        {{"event", "signal"}, {"level", 4}, {"quality", "Good"}, {"percent", 80}},
        {{"event", "apn"}, {"apn", "internet.t-d1.de"}},
        {{"event", "user"}, {"user", ""}},
        {{"event", "password"}, {"set", true}},
        {{"event", "connection"}, {"state", "connecting"}, {"step", "opening port"}},
        {{"event", "connection"}, {"state", "connected"}},
    };
    for (const json& object : expected) {
        EXPECT_TRUE(has(object)) << object << "\n" << output;
    }
    // A quote right after the text marks the end of a JSON string holding exactly that value. The
    // APN, which only contains it, does not match.
    EXPECT_EQ(output.find("t-d1\""), std::string::npos) << output;  // the password itself

    // The first statistics line, the one that ReadUntil stopped at or an earlier one.
    const auto statistics = std::find_if(objects.begin(), objects.end(),
                                         [](const json& o) { return o["event"] == "statistics"; });
    ASSERT_NE(statistics, objects.end());
    const auto duration = (*statistics)["duration"].get<std::int64_t>();
    EXPECT_GE(duration, 0);
    // This scenario gives no starting totals, so received and sent grow from zero: a duration of 3
    // allows 96000 to 192000 bytes received.
    EXPECT_GE((*statistics)["received"].get<std::int64_t>(), 48000 * (duration - 1));
    EXPECT_LE((*statistics)["received"].get<std::int64_t>(), 48000 * (duration + 1));
    EXPECT_GE((*statistics)["sent"].get<std::int64_t>(), 6000 * (duration - 1));
    EXPECT_LE((*statistics)["sent"].get<std::int64_t>(), 6000 * (duration + 1));
    // The hang-up at the end is the last line.
    EXPECT_EQ(objects.back(), (json{{"event", "connection"}, {"state", "disconnected"}})) << output;
}

// The words of the event lines, from what the report holds: the SIM's attempts, the network
// named with its technology, the connection's figures, a failed dial, a module's controls
// marked; the JSON of the same messages carries the values themselves.
TEST(CliLines, WordEachEventWithWhatTheModemHasReported) {
    struct Case {
        WindowMessage message;
        std::optional<std::string> line;
        json object;  // without its time; null when the message has none
    };
    // The cases run in order through one report, and each message adds to what later lines say.
    // The attempts count of the first case shows in the PIN line, the operator in the UMTS line,
    // and the ICCID of the third case remains in the last object.
    const Case cases[] = {
        {{WM_MODEM_EVENT, MODEM_EVENT_CODE_ATTEMPTS, 1, {}}, std::nullopt, nullptr},
        {{WM_MODEM_EVENT, MODEM_EVENT_PIN_REQUIRED, 0, {}},
         "SIM: PIN required (1 attempt left)",
         {{"event", "sim"}, {"state", "pin-required"}, {"iccid", nullptr}, {"attempts", 1}}},
        {{WM_MODEM_EVENT, MODEM_EVENT_ICCID, 0, " 8949\" "},
         "SIM: ready (ICCID 8949)",
         {{"event", "sim"}, {"state", "ready"}, {"iccid", "8949"}, {"attempts", nullptr}}},
        {{WM_MODEM_EVENT, MODEM_EVENT_OPERATOR, 0, "\"Bouygues T\xE9l\xE9\x63om\x1B\""},
         "Network: Bouygues T\xC3\xA9l\xC3\xA9\x63om?",
         {{"event", "network"},
          {"radio", "on"},
          {"technology", nullptr},
          {"operator", "Bouygues T\xC3\xA9l\xC3\xA9\x63om\x1B"}}},
        {{WM_MODEM_EVENT, MODEM_EVENT_NETWORK_TYPE, 2, {}},
         "Network: UMTS on Bouygues T\xC3\xA9l\xC3\xA9\x63om?",
         {{"event", "network"},
          {"radio", "on"},
          {"technology", "UMTS"},
          {"operator", "Bouygues T\xC3\xA9l\xC3\xA9\x63om\x1B"}}},
        {{WM_MODEM_EVENT, MODEM_EVENT_SIGNAL_LEVEL, 99, {}},
         "Signal: 0 of 5 bars (No Signal, 0 %)",
         {{"event", "signal"}, {"level", 0}, {"quality", "No Signal"}, {"percent", 0}}},
        {{WM_MODEM_EVENT, MODEM_EVENT_SIGNAL_LEVEL, 3, {}},
         "Signal: 3 of 5 bars (Fair, 60 %)",
         {{"event", "signal"}, {"level", 3}, {"quality", "Fair"}, {"percent", 60}}},
        {{WM_MODEM_EVENT, MODEM_EVENT_PASSWORD, 0, "secret"},
         "Password: set",
         {{"event", "password"}, {"set", true}}},
        {{WM_MODEM_EVENT, MODEM_EVENT_USER_NAME, 0, ""},
         "User name: none",
         {{"event", "user"}, {"user", ""}}},
        {{WM_RASDIAL_EVENT, RASCS_Authenticate, 0, {}},
         "Connection: authenticating",
         {{"event", "connection"}, {"state", "connecting"}, {"step", "authenticating"}}},
        {{WM_RASDIAL_EVENT, RASCS_Connected, 0, {}},
         "Connection: connected",
         {{"event", "connection"}, {"state", "connected"}}},
        {WindowMessage(ConnectionStatistics{.bytesSent = 1048576,
                                            .bytesReceived = 5000000000,
                                            .durationSeconds = 3725,
                                            .sendSpeed = 1024,
                                            .recvSpeed = 1536}),
         "Connected 01:02:05, received 4768.37 MB (1.5 KB/s), sent 1.00 MB (1.0 KB/s)",
         {{"event", "statistics"},
          {"duration", 3725},
          {"received", 5000000000},
          {"sent", 1048576},
          {"receive_speed", 1536},
          {"send_speed", 1024}}},
        {{WM_RASDIAL_EVENT, RASCS_Disconnected, 0, {}},
         "Connection: disconnected",
         {{"event", "connection"}, {"state", "disconnected"}}},
        {{WM_RASDIAL_EVENT, RASCS_Authenticate, 691, {}},
         "Connection: failed (error 691)",
         {{"event", "connection"}, {"state", "failed"}, {"error", 691}, {"reason", ""}}},
        {{WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0, "/dev/ttyACM0"},
         "Modem: removed",
         {{"event", "device"}, {"state", "removed"}}},
        {{WM_MODEM_EVENT, MODEM_EVENT_NO_SIM, 0, {}},
         "SIM: missing",
         {{"event", "sim"}, {"state", "missing"}, {"iccid", "8949"}, {"attempts", nullptr}}},
    };
    // One report for all cases, so their order matters.
    ModemReport report;
    // One time for every line, so each "time" field can be compared with JsonTime of it.
    const auto time = system_clock::now();
    for (const Case& c : cases) {
        report.Follow(c.message);
        // The statistics case works out as 3725 s = 01:02:05, 5000000000 / 1048576 = 4768.37 MB,
        // and 1536 B/s = 1.5 KB/s. A control in the operator name is "?" in the readable line.
        EXPECT_EQ(ReadableEventLine(c.message, report), c.line) << c.message.code;
        const auto line = JsonEventLine(c.message, report, time);
        // JsonEventLine returns nothing exactly where the case expects a null object, as for the
        // attempts count.
        ASSERT_EQ(line.has_value(), !c.object.is_null()) << c.message.code;
        if (line) {
            // One line, nothing beyond ASCII: no control reaches a terminal.
            EXPECT_TRUE(std::all_of(line->begin(), line->end(), [](char ch) {
                // Only printable ASCII is allowed, so any UTF-8 text and any control in a value
                // must be escaped in the line. Parsing gives back the value, control included.
                return ch >= 0x20 && ch < 0x7F;
            })) << *line;
            json object = json::parse(*line);
            // The time is printed by the same JsonTime that the test calls.
            EXPECT_EQ(object["time"], JsonTime(time));
            object.erase("time");
            EXPECT_EQ(object, c.object) << *line;
        }
    }
}

TEST(CliLines, JsonTimeIsUtcWithMilliseconds) {
    using namespace std::chrono;
    // A time with 67 milliseconds: the printed form must pad them to three digits.
    const auto time = sys_days(2025y / March / 1) + 13h + 4min + 5s + 67ms;
    EXPECT_EQ(JsonTime(time), "2025-03-01T13:04:05.067Z");
    // ParseTime reads back exactly what JsonTime printed, so the checks on times in the tests
    // above read the CLI's own form.
    EXPECT_EQ(ParseTime(JsonTime(time)), time);
}
