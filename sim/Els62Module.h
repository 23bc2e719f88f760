#pragma once

#include <map>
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
};

// The module's command interpreter: answers AT command lines as an ELS62 does (verbose result
// codes, echo until ATE0, +CME ERROR after AT+CMEE=1 or 2) over the network that the scenario
// describes. One module serves several ports (the AT port and the data port); each port has
// its own echo, error mode and report settings, while SIM, radio and network are shared.
class CEls62Module {
  public:
    static constexpr int kAtPort = 0;
    static constexpr int kDataPort = 1;
    static constexpr int kPinAttempts = 3;
    static constexpr int kPukAttempts = 10;

    // What the SIM card itself keeps, across restarts of the module: its PIN (a PUK sets a new
    // one) and how many wrong codes it still takes.
    struct SimCardState {
        std::string pin;
        int pinAttemptsLeft = kPinAttempts;  // 0: blocked, the PUK is wanted
        int pukAttemptsLeft = kPukAttempts;  // 0: the SIM is dead
    };

    explicit CEls62Module(const Scenario& scenario);
    // A module started afresh with a SIM that has been used before (after a replug).
    CEls62Module(const Scenario& scenario, SimCardState sim);
    const SimCardState& SimCard() const { return m_sim; }

    Response HandleCommand(int port, const std::string& line);
    // Raw bytes that a port receives while it is in data mode; "+++" returns to command mode.
    Response HandleData(int port, const std::string& bytes);
    bool InDataMode(int port) const;

    // Changes over time. The results are the unsolicited reports that the AT port sends.
    std::string SetSignal(int dbm);
    std::string SetTech(RadioTech tech);
    std::string SetRadio(bool on);
    // The network ends a data call: "NO CARRIER" on the ports in data mode.
    std::vector<std::pair<int, std::string>> DropDataCalls();

    // Values derived from the signal, as the module reports them.
    int Csq() const;
    int RssiIndicator() const;

  private:
    struct Session {
        bool echo = true;
        int cmee = 0;
        int cregMode = 0;
        bool sindRssi = false;
        bool dataMode = false;
    };
    struct Profile {
        std::string conType;
        std::string apn;
        std::string user;
        std::string passwd;
    };

    std::string Dispatch(Session& session, const std::string& line, const std::string& upper,
                         Response& response);
    std::string Ping(Session& session, const std::string& line, Response& response);
    std::string Cops(Session& session, const std::string& upper);
    std::string Error(const Session& session, int code, const char* text) const;
    std::string OperatorAnswer() const;
    std::string CellMonitor() const;
    std::string CregQuery(const Session& session) const;

    // Registration state for +CREG: 0 not registered, 1 home, 2 searching, 3 denied.
    int RegistrationStat() const;
    bool SimUnlocked() const;
    // What AT+CPIN? says the SIM waits for: "READY", "SIM PIN" or "SIM PUK".
    std::string SimWaitsFor() const;
    // The SIM is blocked and wants its PUK.
    bool PukWanted() const { return !SimUnlocked() && m_sim.pinAttemptsLeft <= 0; }
    std::string EnterCode(Session& session, const std::vector<std::string>& args,
                          std::string* reports);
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
};

}  // namespace sim
