#pragma once

#include <optional>
#include <string>
#include <vector>

// Turns pppd's log lines into the dial-up service's progress states, each reported once and in
// RAS's order. pppd opens the port and runs the chat exchange as soon as it starts, so the
// first three states are reported at the start.
class CPppdProgress {
  public:
    // The states to report at the start.
    std::vector<unsigned> Start();
    // The states that this line of pppd's log reaches (often none).
    std::vector<unsigned> OnLine(const std::string& line);

    bool Connected() const { return m_last == kConnected; }
    unsigned LastState() const { return m_last; }
    // The ppp interface pppd uses ("ppp0"); empty until pppd has said.
    const std::string& Interface() const { return m_interface; }

  private:
    static constexpr unsigned kConnected = 0x2000;
    std::vector<unsigned> Reach(std::initializer_list<unsigned> states);

    unsigned m_last = 0;
    bool m_bStarted = false;
    std::string m_interface;
};

// The dial-up error of pppd's exit status; 0 for an exit that is not an error (a hang-up).
unsigned PppdExitError(int exitStatus);

// Readable text of a code from PppdExitError; empty for codes that are not pppd's own.
std::optional<std::string> PppdErrorText(unsigned code);
