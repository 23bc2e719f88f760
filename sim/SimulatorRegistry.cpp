#include "sim/SimulatorRegistry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>

#include "base/posix/PrivateFolder.h"
#include "base/posix/WriteAll.h"

namespace sim {

namespace fs = std::filesystem;

namespace {

// An entry is a few short lines; anything longer is not one.
constexpr std::size_t kMaxEntry = 16384;

// "123" as a process id; anything else (a half-written temporary file) is not an entry.
bool ParsePid(const std::string& name, long* pid) {
    if (name.empty() || name.size() > 10 ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    *pid = std::stol(name);
    return true;
}

std::optional<RunningSimulator> ParseEntry(const std::string& text, long pid) {
    RunningSimulator entry;
    entry.pid = pid;
    std::istringstream in(text);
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

// The entry of a simulator that runs: its lock is held. Nothing for one left by a killed one.
std::optional<RunningSimulator> ReadLiveEntry(int folder, const std::string& name, long pid) {
    CUniqueFd entry(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!entry.Valid() || ::fstat(entry.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        ::flock(entry.Get(), LOCK_SH | LOCK_NB) == 0 || errno != EWOULDBLOCK) {
        return std::nullopt;
    }
    std::string text;
    char buffer[1024];
    for (ssize_t got;
         text.size() < kMaxEntry && (got = ::read(entry.Get(), buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return ParseEntry(text, pid);
}

CUniqueFd OpenRegistry(bool create, std::string* why) {
    if (create && !OpenPrivateFolder(UserRuntimeFolder(), true, why).Valid()) {
        return {};
    }
    return OpenPrivateFolder(RegistryDirectory(), create, why);
}

}  // namespace

fs::path RegistryDirectory() {
    return UserRuntimeFolder() / "qp715-sim";
}

bool MakeRegistryDirectory(std::string* why) {
    return OpenRegistry(true, why).Valid();
}

std::vector<RunningSimulator> RunningSimulators() {
    std::vector<RunningSimulator> found;
    std::string why;
    const CUniqueFd folder = OpenRegistry(false, &why);
    if (!folder.Valid()) {
        return found;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(
        ::fdopendir(::fcntl(folder.Get(), F_DUPFD_CLOEXEC, 0)), ::closedir);
    if (!listing) {
        return found;
    }
    while (const dirent* item = ::readdir(listing.get())) {
        long pid = 0;
        if (!ParsePid(item->d_name, &pid)) {
            continue;
        }
        if (auto entry = ReadLiveEntry(folder.Get(), item->d_name, pid)) {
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
                                     const std::string& scenario, std::string* why) {
    std::string reason;
    const auto fail = [&](std::string text) {
        if (why != nullptr) {
            *why = std::move(text);
        }
        return false;
    };
    // A path with a line break would read back as other keys.
    for (const std::string* value : {&atPort, &dataPort, &scenario}) {
        if (value->find_first_of("\r\n") != std::string::npos) {
            return fail("a port or scenario path has a line break");
        }
    }
    std::lock_guard lock(m_mutex);
    CUniqueFd folder = OpenRegistry(true, &reason);
    if (!folder.Valid()) {
        return fail(reason);
    }
    const std::string name = std::to_string(::getpid());
    // Written aside and renamed, so that a reader never sees half an entry; locked before it is
    // renamed, so that a reader never takes it for a killed simulator's.
    const std::string temporary = name + ".tmp";
    ::unlinkat(folder.Get(), temporary.c_str(), 0);  // left by an earlier process of this id
    CUniqueFd entry(::openat(folder.Get(), temporary.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!entry.Valid() || ::flock(entry.Get(), LOCK_EX | LOCK_NB) != 0 ||
        !WriteAll(entry.Get(),
                  "at=" + atPort + "\ndata=" + dataPort + "\nscenario=" + scenario + "\n") ||
        ::renameat(folder.Get(), temporary.c_str(), folder.Get(), name.c_str()) != 0) {
        reason = RegistryDirectory().string() + ": " + std::strerror(errno);
        ::unlinkat(folder.Get(), temporary.c_str(), 0);
        return fail(reason);
    }
    m_folder = std::move(folder);
    m_entry = std::move(entry);  // the replaced entry's lock goes with its descriptor
    m_name = name;
    return true;
}

void CSimulatorRegistration::Withdraw() {
    std::lock_guard lock(m_mutex);
    if (m_entry.Valid()) {
        ::unlinkat(m_folder.Get(), m_name.c_str(), 0);
        m_entry.Reset();
        m_folder.Reset();
    }
}

}  // namespace sim
