#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Writes that leave a file whole whatever happens to the disk or the program, and reads of the
// stores' own small files that nothing else in their folder can hold up. The platform's adapters
// (stores/posix/, stores/win32/) implement them.

// What tells one state of a file from another: its size and modification time.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds of the file system's clock
    auto operator<=>(const FileStamp&) const = default;
};

// The file's stamp; nothing when it does not exist or cannot be seen.
std::optional<FileStamp> StampOf(const std::filesystem::path& file);

struct Appended {
    std::uint64_t offset = 0;  // where the line begins
    FileStamp before;          // the file as it was found
    FileStamp after;           // the file with the line
};

// Appends the line and a CR LF in one write to the file, which is created readable
// by the user only; a last line without its line break is ended with CR LF first. Appends of
// other programs of ours wait meanwhile. A write that the disk cuts short or refuses is taken
// back: the file is left as it was and nothing is returned.
std::optional<Appended> AppendLine(const std::filesystem::path& file, std::string_view line);

// A small file replaced whole: each new text goes to a temporary file beside it, which is
// flushed to the disk and renamed over it, so that after a crash or a power cut the file holds
// the old text or the new one, never a part. While the object holds it, the file is locked, and
// TakeLeftoverFiles passes it by; the object's end leaves it (unlocked) where it is.
class CReplacedFile {
  public:
    explicit CReplacedFile(std::filesystem::path file);
    ~CReplacedFile();
    CReplacedFile(const CReplacedFile&) = delete;
    CReplacedFile& operator=(const CReplacedFile&) = delete;

    // False when the disk did not take it; the file then holds its last text.
    bool Replace(std::string_view text);
    // Removes the file, if this object wrote it; it is then no longer held.
    void Remove();

  private:
    struct Held;
    std::filesystem::path m_file;
    std::unique_ptr<Held> m_held;
};

// Every file in the folder whose name ends with the suffix and that no running program holds
// as a CReplacedFile: its text is handed to take, and the file removed when take says so.
// Temporary files that a program killed in the middle of a replacement left are removed. Only
// regular files of the user's own of at most maxSize bytes are ours: anything else so named (a
// FIFO, a device, a link, a larger file) is passed by without a read, and never waited for.
void TakeLeftoverFiles(const std::filesystem::path& folder, std::string_view suffix,
                       std::uint64_t maxSize,
                       const std::function<bool(const std::string& text)>& take);

// The last bytes of a regular file, at most that many; empty when there is no such file (a
// FIFO or a device is neither waited for nor read).
std::string ReadFileTail(const std::filesystem::path& file, std::uint64_t bytes);
