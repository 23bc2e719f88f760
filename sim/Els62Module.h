#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/Scenario.h"

namespace sim {

// A piece of output and the pause before it, counted from the piece before.
struct Output {
    int delayMs = 0;
    std::string text;
};

struct Response {
    std::vector<Output> pieces;
    bool unplug = false;
    // Unsolicited lines that the command leads to later (a USSD answer), each counted from the
    // command's answer; answers to later commands do not wait for them.
    std::vector<Output> later;
};

// The module's command interpreter: answers AT command lines as an ELS62 does over the network
// that the scenario describes. A line holds ITU-T V.250 basic commands run together and extended
// commands (AT+..., AT^...) separated by semicolons; its answer is formatted as the port's
// settings say (echo, verbose or numeric result codes, none with ATQ1, +CME ERROR after
// AT+CMEE=1 or 2, the line end and line feed characters S3 and S4). One module serves several
// ports (the AT port and the data port); each port has its own settings, report settings and
// data call, while SIM, radio and network are shared.
class CEls62Module {
  public:
    static constexpr int kAtPort = 0;
    static constexpr int kDataPort = 1;
    static constexpr int kPinAttempts = 3;
    static constexpr int kPukAttempts = 10;

    // What the SIM card itself keeps, across restarts of the module: its PIN (a PUK sets a new
    // one) and how many wrong codes it still takes.
    struct SimCardState {
        struct Sms {
            std::string pdu;  // hexadecimal, the service centre's address first
            bool read = false;
        };
        std::string pin;
        int pinAttemptsLeft = kPinAttempts;  // 0: blocked, the PUK is wanted
        int pukAttemptsLeft = kPukAttempts;  // 0: the SIM is dead
        std::map<int, Sms> messages;         // by place in the SIM's storage, from 1
        unsigned nextReference = 1;          // of the next concatenated message
    };
    static constexpr int kSmsPlaces = 30;

    explicit CEls62Module(const Scenario& scenario);
    // A module started afresh with a SIM that has been used before (after a replug).
    CEls62Module(const Scenario& scenario, SimCardState sim);
    const SimCardState& SimCard() const { return m_sim; }

    // A command line as received, without the character that ended it.
    Response HandleCommand(int port, const std::string& line);
    // Raw bytes that a port receives while it is in data mode; "+++" returns to command mode
    // with the call held.
    Response HandleData(int port, const std::string& bytes);
    bool InDataMode(int port) const;
    // A data call exists on the port: in data mode, or held in command mode.
    bool CallUp(int port) const;
    // The characters that end a command line (S3) and erase its last character (S5).
    char LineEnd(int port) const;
    char Backspace(int port) const;

    // The host lets go of the port (closes it: a real port's DTR drops). True while a call in
    // data mode watches for that (&D1 and &D2).
    bool FollowsDtr(int port) const;
    // As &D says: the call ends (&D2), is held in command mode (&D1) or goes on (&D0). What the
    // module would write goes nowhere: the host has closed the port.
    void HostLetGo(int port);

    // Changes over time. The results are the unsolicited reports that the AT port sends.
    std::string SetSignal(int dbm);
    std::string SetTech(RadioTech tech);
    std::string SetRadio(bool on);
    // The network ends the data calls: "NO CARRIER" on the ports that had one (and have not
    // turned result codes off).
    std::vector<std::pair<int, std::string>> DropDataCalls();
    // The network delivers a short message: each of its parts stored in a free place (none
    // when the SIM is full), announced with +CMTI as AT+CNMI asks.
    std::string Deliver(const ScenarioSms& sms);

    // Values derived from the signal, as the module reports them.
    int Csq() const;
    int RssiIndicator() const;

  private:
    // A command's result code.
    enum class Result { Ok, Connect, NoCarrier, Error };
    // What a command gives back, before the port's settings format it.
    struct Answer {
        std::vector<Output> timed;  // lines that each come after a pause (the ping's echoes)
        std::string text;           // information text: "\r\n<line>[\r\n<line>...]\r\n" blocks
        Result result = Result::Ok;
        std::string error;          // with Result::Error: the +CME ERROR line; empty for ERROR
        std::string reports;        // unsolicited reports that the command caused, after its result
        std::vector<Output> later;  // unsolicited reports that follow in their own time

        static Answer Text(std::string text) {
            Answer answer;
            answer.text = std::move(text);
            return answer;
        }
        static Answer Ending(Result result) {
            Answer answer;
            answer.result = result;
            return answer;
        }
        static Answer Reporting(std::string reports) {
            Answer answer;
            answer.reports = std::move(reports);
            return answer;
        }
    };
    // A port's V.250 settings: what AT&F sets, AT&W stores and ATZ restores.
    struct Settings {
        Settings();
        bool echo = true;
        bool quiet = false;    // Q1: no result codes
        bool verbose = true;   // V0: numeric result codes
        int connectText = 0;   // X
        int dcd = 1;           // &C
        int dtr = 2;           // &D: 0 ignores DTR, 1 leaves data mode, 2 ends the call
        int dsr = 0;           // &S
        int flowControl = 0;   // \Q
        int cmee = 0;          // +CMEE
        std::map<int, int> s;  // S-registers by number
    };
    struct Session {
        Settings settings;
        Settings stored;  // AT&W
        int cregMode = 0;
        bool sindRssi = false;
        bool call = false;      // a data call, in data mode or held
        bool dataMode = false;  // the call has the port
        std::string lastLine;   // for A/
        bool ucs2 = false;      // AT+CSCS="UCS2" (else "GSM")
    };
    struct Profile {
        std::string conType;
        std::string apn;
        std::string user;
        std::string passwd;
    };

    // The commands of a line, in order, until one fails or leaves command mode.
    Answer RunLine(Session& session, const std::string& line);
    // The basic command at *at, which moves past it.
    Answer Basic(Session& session, const std::string& line, const std::string& upper,
                 std::size_t* at);
    Answer SRegister(Session& session, const std::string& upper, std::size_t* at);
    Answer Dial(Session& session, const std::string& dialString);
    Answer ProfileListing(const Session& session) const;
    // One extended command ("AT+..." or "AT^...").
    Answer Dispatch(Session& session, const std::string& line, const std::string& upper);
    Answer Ping(Session& session, const std::string& line);
    Answer Cops(Session& session, const std::string& upper);
    // The short message commands (27.005, PDU mode) and USSD; nothing for any other command.
    std::optional<Answer> MessageCommand(Session& session, const std::string& line,
                                         const std::string& upper);
    Answer Ussd(Session& session, const std::vector<std::string>& args);
    std::string UssdText(const Session& session, const std::string& text) const;
    // +CMS ERROR: the number, or with AT+CMEE=2 the text.
    Answer CmsError(const Session& session, int code, const char* text) const;
    // The error for a command that needs the SIM, or nothing when it is ready.
    std::optional<Answer> SimNotReady(const Session& session, bool cms) const;
    // The entry of a stored message in +CMGL and +CMGR: "<stat>,,<length>\r\n<pdu>".
    static std::string SmsEntry(const SimCardState::Sms& sms);
    // +CME ERROR as AT+CMEE says, or ERROR.
    Answer Error(const Session& session, int code, const char* text) const;
    std::string OperatorAnswer() const;
    std::string CellMonitor() const;
    std::string CregQuery(const Session& session) const;

    // The port's formats: information text (numeric mode drops each block's leading line end),
    // the result code, and the line end and line feed characters of S3 and S4.
    std::string Info(const Session& session, const std::string& text) const;
    std::string ResultCode(const Session& session, Result result, const std::string& error) const;
    std::string Framed(const Session& session, std::string text) const;
    // The reports for the AT port, formatted.
    std::string AtReports(const std::string& reports) const;

    // Registration state for +CREG: 0 not registered, 1 home, 2 searching, 3 denied.
    int RegistrationStat() const;
    bool SimUnlocked() const;
    // What AT+CPIN? says the SIM waits for: "READY", "SIM PIN" or "SIM PUK".
    std::string SimWaitsFor() const;
    // The SIM is blocked and wants its PUK.
    bool PukWanted() const { return !SimUnlocked() && m_sim.pinAttemptsLeft <= 0; }
    Answer EnterCode(Session& session, const std::vector<std::string>& args);
    // Runs a change and collects the reports that it causes.
    template <typename Change>
    std::string Reports(Change change);

    const Scenario& m_scenario;
    Session m_sessions[2];
    bool m_bPinEntered = false;
    SimCardState m_sim;
    bool m_bRadioOn;
    RadioTech m_tech;
    int m_signalDbm;
    int m_copsMode = 0;
    int m_copsFormat = 0;
    std::map<int, std::string> m_contexts;  // cid -> APN
    std::map<int, std::string> m_contextTypes;
    Profile m_profile0;
    std::map<std::string, std::size_t> m_replyTurn;
    int m_cnmiMode = 0;  // AT+CNMI: 1 and 2 send +CMTI ...
    int m_cnmiMt = 0;    // ... when this is 1
};

}  // namespace sim
