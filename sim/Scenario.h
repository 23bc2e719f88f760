#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/SmsEncoder.h"

namespace sim {

enum class SimCard { Ready, PinNeeded, Absent };
enum class RadioTech { Gsm, Umts, Lte, Searching, Limited };
// The driver that names the module's devices on the host: the module's own (its AT port and its
// modem device described as discovery knows them), Windows' own CDC driver (two "USB Serial
// Device" ports of the module's USB functions, no modem device), or none (the USB device without
// any port).
enum class PortDriver { Module, Generic, None };

// Something that happens at a given time after the start.
struct TimedAction {
    double atSeconds = 0;
    std::string action;    // signal, tech, radio, send, sms, unplug, drop, end
    std::string argument;  // already unescaped for send
};

// A short message the network sends: text in UTF-8, its service centre time (the time it is
// stored or delivered, in UTC, when the scenario gives none).
struct ScenarioSms {
    std::string sender;
    std::optional<SmsStamp> stamp;
    std::string text;
};

// How the network answers a USSD code (or a reply within a session it keeps open).
struct UssdBehaviour {
    enum class Kind {
        Answer,  // the answer, and the session ends
        Ask,     // the answer, and the network waits for a reply
        Error,   // the module refuses the command
        Silent   // no answer ever comes
    };
    Kind kind = Kind::Answer;
    int delayMs = 0;  // between OK and the answer
    std::string text;
};

// How the simulated dial-up service answers a dial.
struct DialBehaviour {
    enum class Kind { Connect, Refuse, FailAt };
    Kind kind = Kind::Connect;
    unsigned state = 0;  // FailAt: the progress state that carries the error
    unsigned error = 0;  // Refuse, FailAt: the error code
};

// The range of signal levels a scenario may set, in dBm.
constexpr int kMinSignalDbm = -200;
constexpr int kMaxSignalDbm = 0;
// The latest moment a timed action may have, in seconds (about 115 days).
constexpr double kLatestActionSeconds = 1e7;

// Everything the simulated module and network do; the defaults are a ready SIM on an LTE
// network with a good signal, where any APN answers the ping.
struct Scenario {
    SimCard sim = SimCard::Ready;
    std::string pin = "1234";
    std::string puk = "12345678";
    // Wrong PINs the SIM takes before it asks for its PUK; 0: it starts blocked.
    int pinAttempts = 3;
    std::string iccid = "89490200001234567890";
    std::string mcc = "262";
    std::string mnc = "01";
    std::string operatorName = "Telekom.de";
    RadioTech tech = RadioTech::Lte;
    int signalDbm = -85;  // RSRP in 4G, RSCP in 3G, RSSI in 2G; kMinSignalDbm to kMaxSignalDbm
    bool radioOn = true;

    std::string manufacturer = "Cinterion";
    std::string model = "ELS62-E";
    std::string revision = "REVISION 01.000";
    std::string imei = "351234567890123";

    // APNs that carry the ping; "*" lets every APN through.
    std::vector<std::string> pingApns = {"*"};
    bool pingCompact = false;  // statistics without blanks after the commas
    bool pingRefused = false;  // the ping command itself answers ERROR
    int pingRttMs = 30;
    int pingTimeoutMs = 2000;  // wait for each echo that gets no reply

    int latencyMs = 0;     // before each answer
    int splitParts = 1;    // each answer written in this many pieces ...
    int splitPauseMs = 0;  // ... with this pause between them

    // Verbatim answers to a command line, used in turn; the last one repeats.
    std::map<std::string, std::vector<std::string>> replies;
    std::optional<std::string> unplugOnCommand;
    std::vector<TimedAction> timeline;

    // Messages on the SIM when the module starts, oldest first; "at <t> sms" delivers more.
    std::vector<ScenarioSms> messages;
    // USSD codes the network knows; any other one it answers as not supported.
    std::map<std::string, UssdBehaviour> ussd;

    // A shell command that plays the network's end of a data call on the data port: its
    // standard input and output carry the call's bytes. Empty: data mode only waits for "+++".
    std::string networkSide;

    DialBehaviour dial;
    bool hangUpFails = false;  // the dial-up service refuses every hang-up
    PortDriver driver = PortDriver::Module;
    unsigned rxBytesPerSecond = 48000;
    unsigned txBytesPerSecond = 6000;
    // Totals a connection starts with, to try totals beyond 4 GiB without waiting for them.
    std::uint64_t rxBytesAtStart = 0;
    std::uint64_t txBytesAtStart = 0;
};

struct ScenarioResult {
    std::optional<Scenario> scenario;
    std::string error;  // "line N: ..." when the text is not a scenario
};

ScenarioResult ParseScenario(const std::string& text);
ScenarioResult LoadScenarioFile(const std::string& path);

// "<sender> [<YYYY-MM-DDThh:mm:ss+hh:mm>] <text>" (text with C escapes), as "sms" lines and
// their timed form take it; nothing when it is none.
std::optional<ScenarioSms> ParseSms(const std::string& text);

// C-style escapes (\r \n \t \\ \" \xHH) turned into bytes.
std::string Unescape(const std::string& text);

}  // namespace sim
