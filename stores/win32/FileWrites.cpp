#include "stores/FileWrites.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/win32/UniqueHandle.h"

namespace {

constexpr std::wstring_view kTemporary = L".tmp";

// The file's size and last write in nanoseconds (FILETIME counts 100 ns).
std::optional<FileStamp> StampOfHandle(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(file, &information)) {
        return std::nullopt;
    }
    const auto size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    const auto written = (std::int64_t{information.ftLastWriteTime.dwHighDateTime} << 32) |
                         information.ftLastWriteTime.dwLowDateTime;
    return FileStamp{size, written * 100};
}

// Appends of our programs wait on this lock: one byte far beyond any History's end, so that it
// keeps no reader or writer from the file's bytes (Windows' locks are not advisory).
bool LockAppends(HANDLE file, OVERLAPPED* range) {
    *range = OVERLAPPED{};
    range->Offset = 0xFFFFFFFE;
    range->OffsetHigh = 0x7FFFFFFF;
    return ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, range) != FALSE;
}

bool WriteAt(HANDLE file, std::uint64_t offset, std::string_view text, DWORD* written) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), written, &at) != FALSE;
}

// At most the given number of bytes from the offset on.
std::string ReadAt(HANDLE file, std::uint64_t offset, std::uint64_t bytes) {
    std::string text(static_cast<std::size_t>(bytes), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset + done);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        DWORD got = 0;
        if (!::ReadFile(file, text.data() + done, static_cast<DWORD>(text.size() - done), &got,
                        &at) ||
            got == 0) {
            break;
        }
        done += got;
    }
    text.resize(done);
    return text;
}

// The size of a file on a disk that is neither a folder nor a link (a reparse point); nothing
// for anything else.
std::optional<std::uint64_t> PlainFileSize(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileType(file) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return std::nullopt;
    }
    return (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
}

std::wstring Temporary(const std::filesystem::path& file) {
    return file.wstring() + std::wstring(kTemporary);
}

}  // namespace

std::optional<FileStamp> StampOf(const std::filesystem::path& file) {
    const CUniqueHandle opened(::CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, 0, nullptr));
    return opened.Valid() ? StampOfHandle(opened.Get()) : std::nullopt;
}

std::optional<Appended> AppendLine(const std::filesystem::path& file, std::string_view line) {
    if (file.empty()) {
        return std::nullopt;
    }
    const CUniqueHandle opened(::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    OVERLAPPED range{};
    if (!opened.Valid() || !LockAppends(opened.Get(), &range)) {
        return std::nullopt;
    }
    std::optional<Appended> result;
    if (const auto before = StampOfHandle(opened.Get())) {
        Appended appended;
        appended.before = *before;
        appended.offset = before->size;
        std::string text;
        char last = '\n';
        DWORD got = 0;
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(before->size - 1);
        at.OffsetHigh = static_cast<DWORD>((before->size - 1) >> 32);
        if (before->size > 0 && ::ReadFile(opened.Get(), &last, 1, &got, &at) && got == 1 &&
            last != '\n') {
            text = "\r\n";
            appended.offset += 2;
        }
        text += line;
        text += "\r\n";
        DWORD written = 0;
        if (WriteAt(opened.Get(), before->size, text, &written) && written == text.size()) {
            if (const auto after = StampOfHandle(opened.Get())) {
                appended.after = *after;
                result = appended;
            }
        } else {
            // Nothing of a cut line may stay: the next line would be read as its end.
            FILE_END_OF_FILE_INFO end{};
            end.EndOfFile.QuadPart = static_cast<LONGLONG>(before->size);
            ::SetFileInformationByHandle(opened.Get(), FileEndOfFileInfo, &end, sizeof end);
        }
    }
    ::UnlockFileEx(opened.Get(), 0, 1, 0, &range);
    return result;
}

// The file is held by a handle that shares no writing: another program's TakeLeftoverFiles,
// which opens it for itself alone, passes it by.
struct CReplacedFile::Held {
    CUniqueHandle file;
};

CReplacedFile::CReplacedFile(std::filesystem::path file) : m_file(std::move(file)) {}

CReplacedFile::~CReplacedFile() = default;

bool CReplacedFile::Replace(std::string_view text) {
    if (m_file.empty()) {
        return false;  // no folder to put it in
    }
    const std::wstring temporary = Temporary(m_file);
    ::DeleteFileW(temporary.c_str());  // what a replacement of ours that failed left
    CUniqueHandle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file.Valid() ||
        !::WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size() || !::FlushFileBuffers(file.Get())) {
        file.Reset();
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    constexpr DWORD kMove = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    // The new text takes the name while the old one is still held, where the system lets it.
    if (!::MoveFileExW(temporary.c_str(), m_file.c_str(), kMove)) {
        m_held.reset();
        if (!::MoveFileExW(temporary.c_str(), m_file.c_str(), kMove)) {
            file.Reset();
            ::DeleteFileW(temporary.c_str());
            return false;
        }
    }
    m_held = std::make_unique<Held>(Held{std::move(file)});
    return true;
}

void CReplacedFile::Remove() {
    if (m_held) {
        ::DeleteFileW(m_file.c_str());  // shared for deletion: gone when the handle closes
    }
    m_held.reset();
}

void TakeLeftoverFiles(const std::filesystem::path& folder, std::string_view suffix,
                       std::uint64_t maxSize,
                       const std::function<bool(const std::string& text)>& take) {
    const std::wstring wideSuffix(suffix.begin(), suffix.end());
    const std::wstring temporarySuffix = wideSuffix + std::wstring(kTemporary);
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::wstring name = entry.path().filename().wstring();
        if (name.ends_with(wideSuffix) || name.ends_with(temporarySuffix)) {
            files.push_back(entry.path());
        }
    }
    for (const auto& file : files) {
        // For this program alone: a file a running program holds cannot be opened so. A link is
        // opened as itself, and passed by.
        CUniqueHandle opened(::CreateFileW(file.c_str(), GENERIC_READ | DELETE, 0, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!opened.Valid()) {
            continue;
        }
        const auto size = PlainFileSize(opened.Get());
        if (!size || *size > maxSize) {
            continue;
        }
        if (file.wstring().ends_with(temporarySuffix) || take(ReadAt(opened.Get(), 0, maxSize))) {
            FILE_DISPOSITION_INFO remove{TRUE};
            ::SetFileInformationByHandle(opened.Get(), FileDispositionInfo, &remove, sizeof remove);
        }
    }
}

std::string ReadFileTail(const std::filesystem::path& file, std::uint64_t bytes) {
    const CUniqueHandle opened(::CreateFileW(file.c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, 0, nullptr));
    const auto size = opened.Valid() ? PlainFileSize(opened.Get()) : std::nullopt;
    if (!size) {
        return {};
    }
    return ReadAt(opened.Get(), *size - std::min(*size, bytes), std::min(*size, bytes));
}
