#include "sim/SimulatorRegistry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace sim {

namespace fs = std::filesystem;

namespace {

bool ProcessRuns(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// "123" as a process id; anything else (a half-written temporary file) is not an entry.
bool ParsePid(const std::string& name, long* pid) {
    if (name.empty() || name.size() > 10 ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    *pid = std::stol(name);
    return true;
}

std::optional<RunningSimulator> ReadEntry(const fs::path& file, long pid) {
    std::ifstream in(file);
    RunningSimulator entry;
    entry.pid = pid;
    for (std::string line; std::getline(in, line);) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        if (key == "at") {
            entry.atPort = std::move(value);
        } else if (key == "data") {
            entry.dataPort = std::move(value);
        } else if (key == "scenario") {
            entry.scenario = std::move(value);
        }
    }
    if (entry.atPort.empty() || entry.dataPort.empty()) {
        return std::nullopt;
    }
    return entry;
}

}  // namespace

fs::path RegistryDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        return fs::path(runtime) / "qp715-sim";
    }
    return fs::path("/tmp") / ("qp715-sim-" + std::to_string(::getuid()));
}

std::vector<RunningSimulator> RunningSimulators() {
    std::vector<RunningSimulator> found;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(RegistryDirectory(), error)) {
        long pid = 0;
        if (!ParsePid(item.path().filename().string(), &pid) || !ProcessRuns(pid)) {
            continue;
        }
        if (auto entry = ReadEntry(item.path(), pid)) {
            found.push_back(std::move(*entry));
        }
    }
    std::sort(found.begin(), found.end(),
              [](const RunningSimulator& a, const RunningSimulator& b) { return a.pid < b.pid; });
    return found;
}

CSimulatorRegistration::~CSimulatorRegistration() {
    Withdraw();
}

bool CSimulatorRegistration::Publish(const std::string& atPort, const std::string& dataPort,
                                     const std::string& scenario) {
    // A path with a line break would read back as other keys.
    for (const std::string* value : {&atPort, &dataPort, &scenario}) {
        if (value->find_first_of("\r\n") != std::string::npos) {
            return false;
        }
    }
    std::lock_guard lock(m_mutex);
    const fs::path directory = RegistryDirectory();
    std::error_code error;
    fs::create_directories(directory, error);
    ::chmod(directory.c_str(), 0700);  // the ports are the user's alone
    const std::string pid = std::to_string(::getpid());
    // Written aside and renamed, so that a reader never sees half an entry.
    const fs::path temporary = directory / (pid + ".tmp");
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "at=" << atPort << "\ndata=" << dataPort << "\nscenario=" << scenario << "\n";
        if (!out.flush()) {
            fs::remove(temporary, error);
            return false;
        }
    }
    m_file = directory / pid;
    fs::rename(temporary, m_file, error);
    return !error;
}

void CSimulatorRegistration::Withdraw() {
    std::lock_guard lock(m_mutex);
    if (!m_file.empty()) {
        std::error_code error;
        fs::remove(m_file, error);
        m_file.clear();
    }
}

}  // namespace sim
