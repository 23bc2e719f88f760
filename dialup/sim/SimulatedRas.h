#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "dialup/RasApi.h"
#include "modem/SerialPort.h"
#include "sim/Scenario.h"

// The dial-up service on the module simulator: a dial opens the simulator's data port, sends
// "ATD*99#" and waits for "CONNECT", reporting RAS's progress states in RAS's order on a thread
// of its own. While connected the traffic grows at the scenario's rates; "NO CARRIER" or a
// failing port (the simulator unplugged) ends the link without a notice, as a drop does.
// The scenario can refuse a dial, fail it at a given step and refuse hang-ups.
class CSimulatedRas : public IRasApi {
  public:
    // dataPortOf gives the data port of the device named in the phone-book entry (empty: none).
    CSimulatedRas(sim::Scenario scenario,
                  std::function<std::string(const std::string& deviceName)> dataPortOf);
    ~CSimulatedRas() override;

    unsigned SetEntryProperties(const std::string& entryName, const RasEntry& entry) override;
    unsigned Dial(const RasDialParams& params, RasDialNotifier notifier,
                  std::atomic<HRASCONN>* handle) override;
    unsigned HangUp(HRASCONN handle) override;
    unsigned GetConnectStatus(HRASCONN handle, unsigned* state) override;
    // A simulated connection ends with the program.
    HRASCONN FindConnection(const std::string&) override { return kNoRasConn; }
    unsigned GetConnectionStatistics(HRASCONN handle, RasStatistics* statistics) override;
    std::optional<std::string> GetErrorString(unsigned code) override;
    // A device whose data port is found.
    bool HasDevice(const std::string& deviceName) override {
        return !m_dataPortOf(deviceName).empty();
    }

    // The entry as last written; empty before the first write.
    std::optional<RasEntry> Entry(const std::string& entryName) const;

  private:
    struct Link {
        HRASCONN handle = kNoRasConn;
        std::atomic<unsigned> state{RASCS_OpenPort};
        std::chrono::steady_clock::time_point connectedAt;
        std::unique_ptr<ISerialPort> port = MakeSerialPort();
        std::jthread thread;
    };

    void RunLink(std::stop_token stop, Link* link, std::string dataPort, RasDialNotifier notify);
    // Reads the data port until one of the words arrives; the word, or empty.
    static std::string WaitFor(ISerialPort& port, std::stop_token stop,
                               const std::vector<std::string>& words,
                               std::chrono::milliseconds limit);

    const sim::Scenario m_scenario;
    const std::function<std::string(const std::string&)> m_dataPortOf;

    mutable std::mutex m_mutex;
    std::string m_entryName;
    std::optional<RasEntry> m_entry;
    std::unique_ptr<Link> m_link;
    std::vector<std::unique_ptr<Link>> m_ended;  // hung up from their own notifier thread
    HRASCONN m_nextHandle = 1;
};
