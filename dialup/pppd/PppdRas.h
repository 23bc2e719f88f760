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

#include "base/posix/UniqueFd.h"
#include "dialup/RasApi.h"
#include "dialup/pppd/PppdGuard.h"

// The dial-up service on Linux: pppd on the modem's data port. The entry becomes an options
// file and a chat script in the user's configuration folder (mode 0600); a dial runs pppd with
// them, the user name in a per-dial options file and the password through a pipe (pppd's
// passwordfd plugin), so neither ever stands on a command line or in a file others can read.
// pppd's log lines become the progress reports; the interface's counters the statistics;
// a hang-up ends pppd. pppd takes the options it accepts only from a privileged source (the
// password plugin, noauth, the link name) from the installed peers file, so users of the group
// dip can dial; without that file only root can, with those options on the command line.
//
// pppd runs under a guard (PppdGuard.h) that ends it when the program ends, however it ends;
// at its start the service ends a pppd that a run of ours left behind all the same, found by
// the pid file that pppd writes for the link name (the peers file's name).
class CPppdRas : public IRasApi {
  public:
    // devicePathOf gives the tty of the device named in the entry (empty: not present).
    // runFolder: where pppd writes its pid files. endBound: how long pppd has to end after a
    // hang-up before it is killed.
    CPppdRas(std::filesystem::path folder,
             std::function<std::string(const std::string& deviceName)> devicePathOf,
             std::string pppd = "/usr/sbin/pppd",
             std::filesystem::path peersFile = "/etc/ppp/peers/qp715-manager",
             const std::filesystem::path& runFolder = "/var/run",
             std::chrono::milliseconds endBound = kPppdEndBound);
    ~CPppdRas() override;

    unsigned SetEntryProperties(const std::string& entryName, const RasEntry& entry) override;
    unsigned Dial(const RasDialParams& params, RasDialNotifier notifier,
                  std::atomic<HRASCONN>* handle) override;
    unsigned HangUp(HRASCONN handle) override;
    unsigned GetConnectStatus(HRASCONN handle, unsigned* state) override;
    // pppd ends with the program that dialled it, and one left behind is ended at the start.
    HRASCONN FindConnection(const std::string&) override { return kNoRasConn; }
    unsigned GetConnectionStatistics(HRASCONN handle, RasStatistics* statistics) override;
    std::optional<std::string> GetErrorString(unsigned code) override;
    // A device whose tty is found.
    bool HasDevice(const std::string& deviceName) override {
        return !m_devicePathOf(deviceName).empty();
    }

    std::filesystem::path EntryFile(const std::string& entryName) const;

  private:
    struct Link {
        HRASCONN handle = kNoRasConn;
        pid_t guard = -1;  // pppd's guard (PppdGuard.h)
        CUniqueFd hold;    // the guard's pipe: closed, it ends pppd; guarded by m_mutex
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
    // pppd's link name, for its pid file: the peers file's name.
    std::string LinkName() const;
    // Hangs up: lets go of the guard's pipe, and the guard ends pppd. With m_mutex held.
    void Release();

    const std::filesystem::path m_folder;
    const std::function<std::string(const std::string&)> m_devicePathOf;
    const std::string m_pppd;
    const std::filesystem::path m_peersFile;
    const std::chrono::milliseconds m_endBound;

    mutable std::mutex m_mutex;
    std::string m_entryName;
    std::string m_pppdSaid;  // the last line pppd wrote before the last failed dial
    std::unique_ptr<Link> m_link;
    std::vector<std::unique_ptr<Link>> m_ended;  // hung up; their threads end on their own
    HRASCONN m_nextHandle = 1;
};
