#include "stores/FileWrites.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "modem/posix/UniqueFd.h"

namespace {

FileStamp Stamp(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_size),
            std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec};
}

// The whole text in one write; false when the disk took less or none of it.
bool WriteOnce(int fd, std::string_view text) {
    ssize_t written = 0;
    do {
        written = ::write(fd, text.data(), text.size());
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(text.size());
}

}  // namespace

std::optional<FileStamp> StampOf(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return Stamp(status);
}

std::optional<Appended> AppendLine(const std::filesystem::path& file, std::string_view line) {
    if (file.empty()) {
        return std::nullopt;
    }
    const CUniqueFd fd(
        ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    struct stat status {};
    if (!fd.Valid() || ::flock(fd.Get(), LOCK_EX) != 0 || ::fstat(fd.Get(), &status) != 0) {
        return std::nullopt;
    }
    ::fchmod(fd.Get(), 0600);  // also a file made with a wider mode before
    Appended appended;
    appended.before = Stamp(status);
    appended.offset = appended.before.size;
    std::string text;
    char last = '\n';
    if (appended.offset > 0 &&
        ::pread(fd.Get(), &last, 1, static_cast<off_t>(appended.offset - 1)) == 1 && last != '\n') {
        text = "\r\n";
        appended.offset += 2;
    }
    text += line;
    text += "\r\n";
    if (!WriteOnce(fd.Get(), text)) {
        // Nothing of a cut line may stay: the next line would be read as its end.
        [[maybe_unused]] const int cut =
            ::ftruncate(fd.Get(), static_cast<off_t>(appended.before.size));
        return std::nullopt;
    }
    if (::fstat(fd.Get(), &status) != 0) {
        return std::nullopt;
    }
    appended.after = Stamp(status);
    return appended;
}

