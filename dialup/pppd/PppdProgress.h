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
    // pppd said that the peer refused our authentication. A network that then ends the call
    // can make pppd exit for the hang-up instead, so its exit status may not say so.
    bool AuthenticationRefused() const { return m_bAuthRefused; }
    unsigned LastState() const { return m_last; }
    // The ppp interface pppd uses ("ppp0"); empty until pppd has said.
    const std::string& Interface() const { return m_interface; }

  private:
    static constexpr unsigned kConnected = 0x2000;
    std::vector<unsigned> Reach(std::initializer_list<unsigned> states);

    unsigned m_last = 0;
    bool m_bStarted = false;
    bool m_bAuthRefused = false;
    std::string m_interface;
};

// Codes of pppd's own exit reasons that RAS has no error for: kPppdErrorBase + exit status.
constexpr unsigned kPppdErrorBase = 21000;
// Why pppd was not started: its peers file is not installed (only root can dial without it),
// or this user may not run it (not a member of dip).
constexpr unsigned kPppdPeersFileMissing = 21300;
constexpr unsigned kPppdNotPermitted = 21301;

// The dial-up error of pppd's exit status; 0 for an exit that is not an error (a hang-up).
unsigned PppdExitError(int exitStatus);

// Readable text of a code from PppdExitError or of the two above; empty for codes that are not
// pppd's own. pppdSaid is the last line pppd wrote before a failed dial (its reason for a fatal
// error or a refused option), peersFile the peers file the dial calls.
std::optional<std::string> PppdErrorText(unsigned code, const std::string& pppdSaid,
                                         const std::string& peersFile);
