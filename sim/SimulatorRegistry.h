#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

// Running els62-sim processes announce their ports in the user's runtime directory, so that a
// connection manager started separately finds them: one small file per process, named after
// its process id, replaced as a whole whenever the device is plugged in again and removed when
// it is unplugged or the process ends.
struct RunningSimulator {
    long pid = 0;
    std::string atPort;
    std::string dataPort;
    std::string scenario;  // the scenario file it runs; empty for the defaults
    bool operator==(const RunningSimulator&) const = default;
};

// $XDG_RUNTIME_DIR/qp715-sim (or a folder of this user's under /tmp without it).
std::filesystem::path RegistryDirectory();

// The simulators whose process still runs, in the order of their process ids. Entries left
// behind by a killed process are skipped.
std::vector<RunningSimulator> RunningSimulators();

// This process's entry.
class CSimulatorRegistration {
  public:
    CSimulatorRegistration() = default;
    ~CSimulatorRegistration();
    CSimulatorRegistration(const CSimulatorRegistration&) = delete;
    CSimulatorRegistration& operator=(const CSimulatorRegistration&) = delete;

    // Writes (or replaces) the entry; false when it cannot be written. Any thread.
    bool Publish(const std::string& atPort, const std::string& dataPort,
                 const std::string& scenario);
    // Removes the entry (the device is unplugged). Any thread.
    void Withdraw();

  private:
    std::mutex m_mutex;
    std::filesystem::path m_file;
};

}  // namespace sim
