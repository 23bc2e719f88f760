#include "stores/FileWrites.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "base/posix/UniqueFd.h"
#include "base/posix/WriteAll.h"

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

// The folder's own list flushed to the disk, so that a rename in it survives a power cut.
void SyncFolder(const std::filesystem::path& folder) {
    const CUniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid()) {
        ::fsync(fd.Get());
    }
}

// At most the given number of bytes from the offset on.
std::string ReadAt(int fd, std::uint64_t offset, std::uint64_t bytes) {
    std::string text(static_cast<std::size_t>(bytes), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got =
            ::pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    text.resize(done);
    return text;
}

// A file of ours: a regular file of this user of at most maxSize bytes.
bool Ours(const struct stat& status, std::uint64_t maxSize) {
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
           static_cast<std::uint64_t>(status.st_size) <= maxSize;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the open file still has this name (it was not replaced or removed meanwhile).
bool StillNamed(const struct stat& opened, const std::filesystem::path& file) {
    struct stat named {};
    return ::lstat(file.c_str(), &named) == 0 && SameFile(opened, named);
}

constexpr std::string_view kTemporary = ".tmp";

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
    const CUniqueFd fd(::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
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

// The lock lives as long as the descriptor of the file that bears the name.
struct CReplacedFile::Held {
    CUniqueFd fd;
};

CReplacedFile::CReplacedFile(std::filesystem::path file) : m_file(std::move(file)) {}

CReplacedFile::~CReplacedFile() = default;

bool CReplacedFile::Replace(std::string_view text) {
    if (m_file.empty()) {
        return false;  // no folder to put it in
    }
    const std::string temporary = m_file.string() + std::string(kTemporary);
    ::unlink(temporary.c_str());  // what a replacement of ours that failed left
    CUniqueFd fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    // Locked before it takes the name, so that the name is never seen unheld.
    if (!fd.Valid() || ::flock(fd.Get(), LOCK_EX) != 0 || !WriteAll(fd.Get(), text) ||
        ::fsync(fd.Get()) != 0 || ::rename(temporary.c_str(), m_file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(m_file.parent_path());
    m_held = std::make_unique<Held>(Held{std::move(fd)});  // the old text's lock ends with it
    return true;
}

void CReplacedFile::Remove() {
    if (m_held) {
        ::unlink(m_file.c_str());
    }
    m_held.reset();
}

void TakeLeftoverFiles(const std::filesystem::path& folder, std::string_view suffix,
                       std::uint64_t maxSize,
                       const std::function<bool(const std::string& text)>& take) {
    const std::string temporarySuffix = std::string(suffix) + std::string(kTemporary);
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(suffix) || name.ends_with(temporarySuffix)) {
            files.push_back(entry.path());
        }
    }
    for (const auto& file : files) {
        // Looked at before it is opened: a device is never opened, and a FIFO never waited on.
        struct stat named {};
        if (::lstat(file.c_str(), &named) != 0 || !Ours(named, maxSize)) {
            continue;
        }
        const CUniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        struct stat opened {};
        if (!fd.Valid() || ::fstat(fd.Get(), &opened) != 0 || !SameFile(opened, named) ||
            !Ours(opened, maxSize) || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 ||
            !StillNamed(opened, file)) {
            continue;  // held by a running program, or replaced just now
        }
        if (file.string().ends_with(temporarySuffix) || take(ReadAt(fd.Get(), 0, maxSize))) {
            ::unlink(file.c_str());
        }
    }
}

std::string ReadFileTail(const std::filesystem::path& file, std::uint64_t bytes) {
    const CUniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (!fd.Valid() || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return {};
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    return ReadAt(fd.Get(), size - std::min(size, bytes), std::min(size, bytes));
}
