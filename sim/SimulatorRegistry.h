#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "base/posix/UniqueFd.h"

namespace sim {

// Running els62-sim processes announce their ports in the user's runtime folder, so that a
// connection manager started separately finds them: one small file per process, named after
// its process id, replaced as a whole whenever the device is plugged in again and removed when
// it is unplugged or the process ends. The folder is the user's alone; a simulator holds a lock
// on its entry while it runs, so an entry left by a killed one is told by its free lock (its
// process id may belong to another process by then).
struct RunningSimulator {
    long pid = 0;
    std::string atPort;
    std::string dataPort;
    std::string scenario;  // the scenario file it runs; empty for the defaults
    bool operator==(const RunningSimulator&) const = default;
};

// qp715-sim in the user's runtime folder (see UserRuntimeFolder). Only the path.
std::filesystem::path RegistryDirectory();
// Makes the registry's folder, and the runtime folder that holds it, for the user alone, or
// checks that they are; false, with the reason in *why, when another user has them.
bool MakeRegistryDirectory(std::string* why);

// The simulators that run, in the order of their process ids. Nothing when the folder is not the
// user's alone.
std::vector<RunningSimulator> RunningSimulators();

// This process's entry.
class CSimulatorRegistration {
  public:
    CSimulatorRegistration() = default;
    ~CSimulatorRegistration();
    CSimulatorRegistration(const CSimulatorRegistration&) = delete;
    CSimulatorRegistration& operator=(const CSimulatorRegistration&) = delete;

    // Writes (or replaces) the entry; false, with the reason in *why, when it cannot be written.
    // Any thread.
    bool Publish(const std::string& atPort, const std::string& dataPort,
                 const std::string& scenario, std::string* why = nullptr);
    // Removes the entry (the device is unplugged). Any thread.
    void Withdraw();

  private:
    std::mutex m_mutex;
    CUniqueFd m_folder;
    CUniqueFd m_entry;  // open and locked while the entry stands
    std::string m_name;
};

}  // namespace sim
