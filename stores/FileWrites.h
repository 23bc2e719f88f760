#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

// Writes that leave a file whole whatever happens to the disk or the program. The platform's
// adapter (stores/posix/) implements them.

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

