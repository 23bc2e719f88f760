#pragma once

#include <cstdint>
#include <mutex>

#include "dialup/RasApi.h"

// The dial-up service on Windows: RAS itself. The entry names the modem device by the friendly
// name discovery found, and RAS finds its port. RAS's 32-bit byte counters are widened to 64
// bits here by counting their wraps (one reading per second cannot miss one below 4 GiB/s).
class CWinRas : public IRasApi {
  public:
    unsigned SetEntryProperties(const std::string& entryName, const RasEntry& entry) override;
    unsigned Dial(const RasDialParams& params, RasDialNotifier notifier,
                  std::atomic<HRASCONN>* handle) override;
    unsigned HangUp(HRASCONN handle) override;
    unsigned GetConnectStatus(HRASCONN handle, unsigned* state) override;
    HRASCONN FindConnection(const std::string& entryName) override;
    unsigned GetConnectionStatistics(HRASCONN handle, RasStatistics* statistics) override;
    std::optional<std::string> GetErrorString(unsigned code) override;
    bool HasDevice(const std::string& deviceName) override;

  private:
    std::mutex m_mutex;
    HRASCONN m_counted = kNoRasConn;  // the connection the widened totals belong to
    RasStatistics m_totals;
};
