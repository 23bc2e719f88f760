#include "base/posix/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr mode_t kPrivateMode = 0700;

// Why the folder (as fstat or lstat shows it) is not the user's alone; empty when it is.
std::string NotPrivate(const struct stat& status) {
    if (!S_ISDIR(status.st_mode)) {
        return "not a folder";
    }
    if (status.st_uid != ::geteuid()) {
        return "owned by user " + std::to_string(status.st_uid);
    }
    if ((status.st_mode & 0777) != kPrivateMode) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", status.st_mode & 0777);
        return std::string("open to others (mode ") + mode + ")";
    }
    return {};
}

// Whether the path leads to a folder of this user's (a link to one counts: the user's own home
// may be a link, and only the user writes in it).
bool UsersOwnFolder(const std::filesystem::path& folder) {
    struct stat status {};
    return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid();
}

// The user's cache folder ($XDG_CACHE_HOME, else ~/.cache, made as XDG asks when missing) when
// it is the user's own; empty otherwise (no home, or another user's: sudo -E keeps the caller's).
std::filesystem::path UserCacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path folder;
    if (cache != nullptr && cache[0] == '/') {
        folder = cache;
    } else if (home != nullptr && home[0] == '/' && UsersOwnFolder(home)) {
        folder = std::filesystem::path(home) / ".cache";
        ::mkdir(folder.c_str(), kPrivateMode);
    }
    return !folder.empty() && UsersOwnFolder(folder) ? folder : std::filesystem::path();
}

// This machine's name as a file name: a home may be shared by several machines, a runtime
// folder is of one.
std::string MachineName() {
    utsname names{};
    std::string name = ::uname(&names) == 0 ? names.nodename : "";
    for (char& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
        c = plain ? c : '_';
    }
    return name;
}

}  // namespace

CUniqueFd OpenPrivateFolder(const std::filesystem::path& folder, bool create, std::string* why) {
    const auto refuse = [&](const std::string& reason) {
        *why = folder.string() + ": " + reason;
        return CUniqueFd();
    };
    const bool made = create && ::mkdir(folder.c_str(), kPrivateMode) == 0;
    if (create && !made && errno != EEXIST) {
        return refuse(std::strerror(errno));
    }
    // Not through a link: a link in a shared place may lead anywhere.
    CUniqueFd opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.Valid()) {
        return refuse(errno == ENOTDIR || errno == ELOOP ? "not a folder (a link?)"
                                                         : std::strerror(errno));
    }
    struct stat status {};
    if (::fstat(opened.Get(), &status) != 0) {
        return refuse(std::strerror(errno));
    }
    // A folder made just now may have lost bits to the umask; no one else can have it yet.
    if (made && status.st_uid == ::geteuid() && (status.st_mode & 0777) != kPrivateMode &&
        ::fchmod(opened.Get(), kPrivateMode) == 0) {
        status.st_mode = (status.st_mode & ~07777) | kPrivateMode;
    }
    if (const std::string reason = NotPrivate(status); !reason.empty()) {
        return refuse(reason);
    }
    return opened;
}

std::filesystem::path UserRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat status {};
    if (runtime != nullptr && runtime[0] == '/' && ::lstat(runtime, &status) == 0 &&
        NotPrivate(status).empty()) {
        return runtime;
    }
    // In the user's home no one else can take the name first, as anyone can in /tmp.
    if (const std::filesystem::path cache = UserCacheFolder(); !cache.empty()) {
        return cache / ("qp715-runtime-" + MachineName());
    }
    return std::filesystem::path("/tmp") / ("qp715-" + std::to_string(::geteuid()));
}
