#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "dialup/RasApi.h"

// A dial-up service that does what the test says, for what no real one on this machine can be
// made to do on cue: a dial that starts or is refused, one live connection (handle 1) that the
// test can drop, hang-ups that are counted.
class CFakeRas : public IRasApi {
  public:
    unsigned SetEntryProperties(const std::string&, const RasEntry&) override { return 0; }
    unsigned Dial(const RasDialParams& params, RasDialNotifier,
                  std::atomic<HRASCONN>* handle) override {
        dials.push_back(params);
        if (dialError == 0) {
            *handle = 1;
        }
        return dialError;
    }
    unsigned HangUp(HRASCONN handle) override {
        ++hangUps;
        if (handle != 1) {
            return 6;
        }
        up = false;
        return 0;
    }
    unsigned GetConnectStatus(HRASCONN handle, unsigned* state) override {
        *state = handle == 1 && up ? static_cast<unsigned>(RASCS_Connected) : 0u;
        return *state == 0 ? 6 : 0;
    }
    HRASCONN FindConnection(const std::string& entryName) override {
        return entryName == "QP-715" ? leftOver : kNoRasConn;
    }
    unsigned GetConnectionStatistics(HRASCONN handle, RasStatistics* statistics) override {
        if (handle != 1 || !up || !totals) {
            return 6;
        }
        *statistics = *totals;
        return 0;
    }
    std::optional<std::string> GetErrorString(unsigned code) override {
        return "error " + std::to_string(code);
    }
    bool HasDevice(const std::string& deviceName) override { return !deviceName.empty(); }

    unsigned dialError = 0;  // what Dial answers
    std::atomic<bool> up{true};
    HRASCONN leftOver = kNoRasConn;       // an earlier run's connection (1 to find it)
    std::optional<RasStatistics> totals;  // what the live connection's statistics say
    std::atomic<int> hangUps{0};
    std::vector<RasDialParams> dials;
};
