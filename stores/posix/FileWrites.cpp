#include "stores/FileWrites.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Whether the open file still has this name (it was not replaced or removed meanwhile).
bool StillNamed(int fd, const std::filesystem::path& file) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(file.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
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
        const CUniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (!fd.Valid() || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 ||
            !StillNamed(fd.Get(), file)) {
            continue;  // held by a running program, or replaced just now
        }
        if (file.string().ends_with(temporarySuffix) || take(ReadAll(fd.Get()))) {
            ::unlink(file.c_str());
        }
    }
}
