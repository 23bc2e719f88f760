#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "dialup/RasApi.h"
#include "modem/posix/UniqueFd.h"

// The dial-up service on Linux: pppd on the modem's data port. The entry becomes an options
// file and a chat script in the user's configuration folder (mode 0600); a dial runs pppd with
// them, the user name in a per-dial options file and the password through a pipe (pppd's
// passwordfd plugin), so neither ever stands on a command line or in a file others can read.
// pppd's log lines become the progress reports; the interface's counters the statistics;
// a hang-up ends pppd. pppd takes the options it accepts only from a privileged source (the
// password plugin, noauth) from the installed peers file, so users of the group dip can dial;
// without that file only root can, with those options on the command line.
class CPppdRas : public IRasApi {
  public:
    // devicePathOf gives the tty of the device named in the entry (empty: not present).
    CPppdRas(std::filesystem::path folder,
             std::function<std::string(const std::string& deviceName)> devicePathOf,
             std::string pppd = "/usr/sbin/pppd",
             std::filesystem::path peersFile = "/etc/ppp/peers/qp715-manager");
    ~CPppdRas() override;

    unsigned SetEntryProperties(const std::string& entryName, const RasEntry& entry) override;
    unsigned Dial(const RasDialParams& params, RasDialNotifier notifier,
                  std::atomic<HRASCONN>* handle) override;
    unsigned HangUp(HRASCONN handle) override;
    unsigned GetConnectStatus(HRASCONN handle, unsigned* state) override;
    unsigned GetConnectionStatistics(HRASCONN handle, RasStatistics* statistics) override;
    std::optional<std::string> GetErrorString(unsigned code) override;

    std::filesystem::path EntryFile(const std::string& entryName) const;

  private:
    struct Link {
        HRASCONN handle = kNoRasConn;
        pid_t pid = -1;
        bool reaped = false;  // guarded by m_mutex, as every signal to pid is
        std::atomic<unsigned> state{0};
        std::atomic<bool> hungUp{false};
        std::mutex mutex;  // guards interface and connectedAt
        std::string interface;
        std::chrono::steady_clock::time_point connectedAt;
        CUniqueFd log;
        std::jthread thread;
    };

    void RunLink(Link* link, RasDialNotifier notify);
    Link* Find(HRASCONN handle) const;
    // Ends pppd unless it has ended and been reaped (its id may be another program's by then).
    // With m_mutex held.
    static void Terminate(Link& link);

    const std::filesystem::path m_folder;
    const std::function<std::string(const std::string&)> m_devicePathOf;
    const std::string m_pppd;
    const std::filesystem::path m_peersFile;

    mutable std::mutex m_mutex;
    std::string m_entryName;
    std::string m_pppdSaid;  // the last line pppd wrote before the last failed dial
    std::unique_ptr<Link> m_link;
    std::vector<std::unique_ptr<Link>> m_ended;  // hung up; their threads end on their own
    HRASCONN m_nextHandle = 1;
};
