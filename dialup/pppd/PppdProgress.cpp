/*
 * Turns pppd's log lines into RAS progress states, and pppd's exit statuses into dial-up error
 * codes and their texts. Start and OnLine both pass their states through Reach, which keeps the
 * last state reached so that the reported states only rise. PppdExitError gives a RAS error where
 * one fits, or else kPppdErrorBase plus the status, and PppdErrorText turns those codes back into
 * text.
 */
#include "dialup/pppd/PppdProgress.h"

#include "dialup/RasApi.h"
#include "dialup/RasErrors.h"

namespace {

bool Contains(const std::string& line, const char* part) {
    return line.find(part) != std::string::npos;
}

}  // namespace

// States that are not above the last one reached are dropped. For example, after Start a "Serial
// connection established" line reports DeviceConnected, so a later "Connect: " line adds only
// AllDevicesConnected and Authenticate.
std::vector<unsigned> CPppdProgress::Reach(std::initializer_list<unsigned> states) {
    std::vector<unsigned> reached;
    for (const unsigned state : states) {
        // Each state once and never going back: RAS's states come in ascending order.
        if (!m_bStarted || state > m_last) {
            reached.push_back(state);
            m_last = state;
            m_bStarted = true;
        }
    }
    return reached;
}

std::vector<unsigned> CPppdProgress::Start() {
    return Reach({RASCS_OpenPort, RASCS_PortOpened, RASCS_ConnectDevice});
}

std::vector<unsigned> CPppdProgress::OnLine(const std::string& line) {
    if (Contains(line, "Serial connection established")) {
        return Reach({RASCS_DeviceConnected});
    }
    if (Contains(line, "Using interface ")) {
        // 16 is the length of "Using interface ", and Contains has already found it. "Using
        // interface ppp0\r" leaves "ppp0" once the next line cuts at the first blank.
        m_interface = line.substr(line.find("Using interface ") + 16);
        m_interface = m_interface.substr(0, m_interface.find_first_of(" \t\r\n"));
        return {};
    }
    if (Contains(line, "Connect: ")) {
        // DeviceConnected is listed again because this line can come without the serial line.
        // Reach drops it when it has already been reached.
        return Reach({RASCS_DeviceConnected, RASCS_AllDevicesConnected, RASCS_Authenticate});
    }
    if (Contains(line, "authentication failed") ||
        Contains(line, "Failed to authenticate ourselves")) {
        // Only a flag is set, with no state, because the exit status may later point to a hang-up
        // instead.
        m_bAuthRefused = true;
        return {};
    }
    if (Contains(line, "authentication succeeded")) {
        return Reach({RASCS_Authenticated});
    }
    if (Contains(line, "remote IP address") || Contains(line, "remote LL address")) {
        return Reach({RASCS_Authenticated, RASCS_Connected});
    }
    return {};
}

unsigned PppdExitError(int exitStatus) {
    switch (exitStatus) {
        case 0:
        case 5:  // ended by a signal: the hang-up
            return 0;
        case 6:
        case 7:
            return ERROR_DEVICE_NOT_READY;
        case 8:
            return ERROR_NO_ANSWER;
        case 10:
            return ERROR_PPP_NO_PROTOCOLS_CONFIGURED;
        case 11:
        case 19:
            return ERROR_AUTHENTICATION_FAILURE;
        case 15:
            return ERROR_PPP_TIMEOUT;
        case 16:
            return ERROR_PORT_DISCONNECTED;
        default:
            // Status 3, for example, becomes 21003, which PppdErrorText explains.
            return kPppdErrorBase + static_cast<unsigned>(exitStatus);
    }
}

std::optional<std::string> PppdErrorText(unsigned code, const std::string& pppdSaid,
                                         const std::string& peersFile) {
    // An empty pppdSaid points the user to the system log rather than ending the text in a bare
    // colon.
    const std::string reason = pppdSaid.empty() ? " (see the system log)." : ": " + pppdSaid;
    if (code == kPppdPeersFileMissing) {
        return "The pppd peers file " + peersFile +
               " is not installed (cmake --install puts it there); without it only root may "
               "dial.";
    }
    if (code == kPppdNotPermitted) {
        return "This user may not run pppd; members of the group dip may (log in again after "
               "joining it).";
    }
    // Codes outside 21000–21255 give nullopt so that the caller falls back to RAS's own text.
    if (code < kPppdErrorBase || code > kPppdErrorBase + 255) {
        return std::nullopt;
    }
    switch (code - kPppdErrorBase) {
        case 1:
            return "pppd stopped with a fatal error" + reason;
        case 2:
            return "pppd refused the dial-up options" + reason;
        case 3:
            return "pppd is not installed setuid root here, so only root may dial.";
        case 4:
            return "The kernel has no PPP support (the module ppp_generic is missing).";
        case 9:
            return "pppd could not start its pseudo-terminal command.";
        case 12:
            return "The connection was ended after being idle.";
        case 13:
            return "The connection was ended after its time limit.";
        case 14:
            return "The connection was called back.";
        case 17:
            return "The link loops back on itself; the modem echoes what it receives.";
        case 18:
            return "The modem's initialisation script failed.";
        default:
            return "pppd ended with status " + std::to_string(code - kPppdErrorBase) + ".";
    }
}
