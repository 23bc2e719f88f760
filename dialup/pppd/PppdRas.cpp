#include "dialup/pppd/PppdRas.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "base/Utf8.h"
#include "dialup/RasErrors.h"
#include "dialup/pppd/PppdConfig.h"
#include "dialup/pppd/PppdProgress.h"
#include "stores/UserFiles.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::uint64_t ReadCounter(const std::string& interface, const char* name) {
    std::ifstream in("/sys/class/net/" + interface + "/statistics/" + name);
    std::uint64_t value = 0;
    in >> value;
    return value;
}

}  // namespace

CPppdRas::CPppdRas(fs::path folder, std::function<std::string(const std::string&)> devicePathOf,
                   std::string pppd, fs::path peersFile, const fs::path& runFolder,
                   std::chrono::milliseconds endBound)
    : m_folder(std::move(folder)),
      m_devicePathOf(std::move(devicePathOf)),
      m_pppd(std::move(pppd)),
      m_peersFile(std::move(peersFile)),
      m_endBound(endBound) {
    EndLeftoverPppd(runFolder / ("ppp-" + LinkName() + ".pid"), m_folder);
}

CPppdRas::~CPppdRas() {
    std::lock_guard lock(m_mutex);
    if (m_link) {
        Release();
    }
    // Each link's thread joins as it goes: pppd ends on SIGTERM within its own time-outs, or the
    // guard kills it at the bound.
}

std::string CPppdRas::LinkName() const {
    return m_peersFile.filename().string();
}

fs::path CPppdRas::EntryFile(const std::string& entryName) const {
    return m_folder / (entryName + ".options");
}

unsigned CPppdRas::SetEntryProperties(const std::string& entryName, const RasEntry& entry) {
    const auto chat = PppdChatScript(entry.localPhoneNumber);
    if (!chat || entryName.find_first_of("/\\") != std::string::npos || entryName.empty()) {
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    }
    const fs::path chatFile = m_folder / (entryName + ".chat");
    const std::string device = m_devicePathOf(entry.deviceName);
    const fs::path connectWith = fs::exists(m_peersFile) ? fs::path() : chatFile;
    if (!WritePrivateFile(chatFile, *chat) ||
        !WritePrivateFile(EntryFile(entryName), PppdEntryOptions(entry, device, connectWith))) {
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    }
    std::lock_guard lock(m_mutex);
    m_entryName = entryName;
    return 0;
}

unsigned CPppdRas::Dial(const RasDialParams& params, RasDialNotifier notifier,
                        std::atomic<HRASCONN>* handle) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_ended, [](const auto& ended) { return ended->state == RASCS_Disconnected; });
    if (m_entryName.empty() || params.entryName != m_entryName) {
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    }
    if (m_link) {
        return ERROR_DEVICE_NOT_READY;
    }
    const bool peersInstalled = fs::exists(m_peersFile);
    if (!peersInstalled && ::geteuid() != 0) {
        return kPppdPeersFileMissing;
    }
    if (::access(m_pppd.c_str(), F_OK) != 0) {
        return ERROR_DIAL_SERVICE_MISSING;
    }
    if (::access(m_pppd.c_str(), X_OK) != 0) {
        return kPppdNotPermitted;  // Debian's pppd runs for root and the group dip only
    }
    const auto dialOptions = PppdDialOptions(params.userName);
    const fs::path dialFile = m_folder / (params.entryName + ".dial");
    if (!dialOptions || params.password.find('\n') != std::string::npos ||
        !WritePrivateFile(dialFile, *dialOptions)) {
        return ERROR_AUTHENTICATION_FAILURE;
    }
    // Every pipe is the program's alone (close-on-exec); the guard takes its ends across.
    int logPipe[2];
    int passwordPipe[2];
    int holdPipe[2];
    if (::pipe2(logPipe, O_CLOEXEC) != 0) {
        return ERROR_DIAL_SERVICE_MISSING;
    }
    CUniqueFd logRead(logPipe[0]);
    CUniqueFd logWrite(logPipe[1]);
    if (::pipe2(passwordPipe, O_CLOEXEC) != 0) {
        return ERROR_DIAL_SERVICE_MISSING;
    }
    CUniqueFd passwordRead(passwordPipe[0]);
    // The password goes only through the pipe, where pppd reads it up to the end. It is there
    // before pppd starts (it fits a pipe's buffer), so that a pppd that ends at once never
    // leaves a write to a pipe without a reader, which would end this program by SIGPIPE.
    {
        const CUniqueFd passwordWrite(passwordPipe[1]);
        if (::write(passwordWrite.Get(), params.password.data(), params.password.size()) !=
            static_cast<ssize_t>(params.password.size())) {
            return ERROR_DIAL_SERVICE_MISSING;
        }
    }
    if (::pipe2(holdPipe, O_CLOEXEC) != 0) {
        return ERROR_DIAL_SERVICE_MISSING;
    }
    CUniqueFd holdRead(holdPipe[0]);
    CUniqueFd holdWrite(holdPipe[1]);

    const std::string entryFile = EntryFile(params.entryName).string();
    const std::string dialFileName = dialFile.string();
    // Only options that pppd takes from any user stand here; the privileged ones are in the
    // peers file, or here when root dials without it.
    std::vector<std::string> args = {m_pppd};
    if (peersInstalled) {
        args.insert(args.end(), {"call", m_peersFile.filename().string()});
    }
    args.insert(args.end(), {"file", entryFile, "file", dialFileName, "nodetach", "logfd", "2"});
    if (!peersInstalled) {
        args.insert(args.end(), {"noauth", "plugin", "passwordfd.so", "linkname", LinkName()});
    }
    args.insert(args.end(), {"passwordfd", "3"});
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    PppdLaunch launch;
    launch.path = m_pppd.c_str();
    launch.argv = argv.data();
    launch.envp = environ;
    launch.log = logWrite.Get();
    launch.password = passwordRead.Get();
    launch.hold = holdRead.Get();
    launch.endBound = m_endBound;
    const pid_t guard = StartGuardedPppd(launch);
    if (guard < 0) {
        return ERROR_DIAL_SERVICE_MISSING;
    }
    logWrite.Reset();
    passwordRead.Reset();
    holdRead.Reset();

    m_link = std::make_unique<Link>();
    m_link->handle = m_nextHandle++;
    m_link->guard = guard;
    m_link->hold = std::move(holdWrite);
    m_link->log = std::move(logRead);
    *handle = m_link->handle;
    Link* link = m_link.get();
    link->thread = std::jthread([this, link, notifier] { RunLink(link, notifier); });
    return 0;
}

void CPppdRas::RunLink(Link* link, RasDialNotifier notify) {
    CPppdProgress progress;
    const auto report = [&](const std::vector<unsigned>& states) {
        for (const unsigned state : states) {
            link->state = state;
            if (state == RASCS_Connected) {
                std::lock_guard lock(link->mutex);
                link->interface = progress.Interface();
                link->connectedAt = Clock::now();
            }
            if (!link->hungUp) {
                notify(0, state, 0);
            }
        }
    };
    report(progress.Start());
    std::string said;  // pppd's last non-blank line: the reason when it fails
    std::string pending;
    char buffer[512];
    for (ssize_t got; (got = ::read(link->log.Get(), buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            report(progress.OnLine(line));
            if (line.find_first_not_of(" \t\r") != std::string::npos) {
                said = line;
            }
            pending.erase(0, end + 1);
        }
    }
    // The guard ends with pppd, with its exit status; no signal goes to pppd from here, so
    // its id may be another program's by now.
    int status = 0;
    while (::waitpid(link->guard, &status, 0) < 0 && errno == EINTR) {
    }
    const unsigned lastState = link->state;
    const bool failed = !link->hungUp && !progress.Connected();
    if (failed) {
        std::lock_guard lock(m_mutex);
        m_pppdSaid = DisplayText(said.substr(0, 200));
    }
    link->state = RASCS_Disconnected;
    if (!failed) {
        return;  // a hang-up, or a drop that the monitor notices by the state
    }
    // 128 and above: pppd ended by a signal, which says nothing of why.
    const bool exited = WIFEXITED(status) && WEXITSTATUS(status) < 128;
    const unsigned error = progress.AuthenticationRefused() ? ERROR_AUTHENTICATION_FAILURE
                           : exited                         ? PppdExitError(WEXITSTATUS(status))
                                                            : 0;
    notify(0, lastState, error != 0 ? error : ERROR_PORT_DISCONNECTED);
}

void CPppdRas::Release() {
    m_link->hungUp = true;
    m_link->hold.Reset();
    // Released at once; pppd ends the link in the background.
    m_ended.push_back(std::move(m_link));
}

CPppdRas::Link* CPppdRas::Find(HRASCONN handle) const {
    return m_link && handle != kNoRasConn && m_link->handle == handle ? m_link.get() : nullptr;
}

unsigned CPppdRas::HangUp(HRASCONN handle) {
    std::lock_guard lock(m_mutex);
    if (Find(handle) == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    Release();
    return 0;
}

unsigned CPppdRas::GetConnectStatus(HRASCONN handle, unsigned* state) {
    std::lock_guard lock(m_mutex);
    const Link* link = Find(handle);
    *state = link ? link->state.load() : 0;
    return link ? 0u : static_cast<unsigned>(ERROR_INVALID_HANDLE);
}

unsigned CPppdRas::GetConnectionStatistics(HRASCONN handle, RasStatistics* statistics) {
    std::lock_guard lock(m_mutex);
    Link* link = Find(handle);
    if (link == nullptr || link->state != RASCS_Connected) {
        return ERROR_INVALID_HANDLE;
    }
    std::lock_guard linkLock(link->mutex);
    statistics->bytesRcved = ReadCounter(link->interface, "rx_bytes");
    statistics->bytesXmited = ReadCounter(link->interface, "tx_bytes");
    statistics->connectDurationMs = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - link->connectedAt)
            .count());
    return 0;
}

std::optional<std::string> CPppdRas::GetErrorString(unsigned code) {
    std::string said;
    {
        std::lock_guard lock(m_mutex);
        said = m_pppdSaid;
    }
    if (const auto text = PppdErrorText(code, said, m_peersFile.string())) {
        return text;
    }
    return RasErrorText(code);
}
