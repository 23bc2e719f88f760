#include "dialup/pppd/PppdRas.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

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
                   std::string pppd, fs::path peersFile)
    : m_folder(std::move(folder)),
      m_devicePathOf(std::move(devicePathOf)),
      m_pppd(std::move(pppd)),
      m_peersFile(std::move(peersFile)) {}

CPppdRas::~CPppdRas() {
    std::lock_guard lock(m_mutex);
    if (m_link) {
        m_link->hungUp = true;
        ::kill(m_link->pid, SIGTERM);
        m_ended.push_back(std::move(m_link));
    }
    // Each link's thread joins as it goes: pppd ends on SIGTERM within its own time-outs.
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
    if (::access(m_pppd.c_str(), X_OK) != 0) {
        return ERROR_DIAL_SERVICE_MISSING;
    }
    const auto dialOptions = PppdDialOptions(params.userName);
    const fs::path dialFile = m_folder / (params.entryName + ".dial");
    if (!dialOptions || params.password.find('\n') != std::string::npos ||
        !WritePrivateFile(dialFile, *dialOptions)) {
        return ERROR_AUTHENTICATION_FAILURE;
    }
    int logPipe[2];
    int passwordPipe[2];
    if (::pipe2(logPipe, O_CLOEXEC) != 0) {
        return ERROR_DIAL_SERVICE_MISSING;
    }
    CUniqueFd logRead(logPipe[0]);
    CUniqueFd logWrite(logPipe[1]);
    if (::pipe2(passwordPipe, O_CLOEXEC) != 0) {
        return ERROR_DIAL_SERVICE_MISSING;
    }
    CUniqueFd passwordRead(passwordPipe[0]);
    CUniqueFd passwordWrite(passwordPipe[1]);

    const std::string entryFile = EntryFile(params.entryName).string();
    const std::string dialFileName = dialFile.string();
    std::vector<std::string> args = {m_pppd,       "file",          entryFile,    "file",
                                     dialFileName, "nodetach",      "logfd",      "2",
                                     "plugin",     "passwordfd.so", "passwordfd", "3"};
    if (fs::exists(m_peersFile)) {
        args.insert(args.begin() + 1, {"call", m_peersFile.filename().string()});
    }
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, logWrite.Get(), 1);
    posix_spawn_file_actions_adddup2(&actions, logWrite.Get(), 2);
    posix_spawn_file_actions_adddup2(&actions, passwordRead.Get(), 3);
    // pppd starts with no signal blocked, whatever the front end blocks for its own threads:
    // the hang-up is a SIGTERM.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, m_pppd.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        return ERROR_DIAL_SERVICE_MISSING;
    }
    logWrite.Reset();
    passwordRead.Reset();
    // The password goes only through the pipe; pppd reads it up to the end of the pipe.
    [[maybe_unused]] const ssize_t written =
        ::write(passwordWrite.Get(), params.password.data(), params.password.size());
    passwordWrite.Reset();

    m_link = std::make_unique<Link>();
    m_link->handle = m_nextHandle++;
    m_link->pid = pid;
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
            report(progress.OnLine(pending.substr(0, end)));
            pending.erase(0, end + 1);
        }
    }
    int status = 0;
    while (::waitpid(link->pid, &status, 0) < 0 && errno == EINTR) {
    }
    const unsigned lastState = link->state;
    link->state = RASCS_Disconnected;
    if (link->hungUp || progress.Connected()) {
        return;  // a hang-up, or a drop that the monitor notices by the state
    }
    const unsigned error = WIFEXITED(status) ? PppdExitError(WEXITSTATUS(status)) : 0;
    notify(0, lastState, error != 0 ? error : ERROR_PORT_DISCONNECTED);
}

CPppdRas::Link* CPppdRas::Find(HRASCONN handle) const {
    return m_link && handle != kNoRasConn && m_link->handle == handle ? m_link.get() : nullptr;
}

unsigned CPppdRas::HangUp(HRASCONN handle) {
    std::lock_guard lock(m_mutex);
    Link* link = Find(handle);
    if (link == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    link->hungUp = true;
    ::kill(link->pid, SIGTERM);
    // Released at once; pppd ends the link in the background.
    m_ended.push_back(std::move(m_link));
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
    if (const auto text = PppdErrorText(code)) {
        return text;
    }
    return RasErrorText(code);
}
