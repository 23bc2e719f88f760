#include "base/posix/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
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
    return std::filesystem::path("/tmp") / ("qp715-" + std::to_string(::geteuid()));
}
