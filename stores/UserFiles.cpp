/*
 * Finds the per-user base folders and makes the program's folders in them, private to the user. On
 * Windows the base folders are the known folders; elsewhere they come from the XDG variables, with
 * HOME as the fallback. The file helpers likewise create the file, narrow its mode to the owner
 * and only then write. ProgramDirectory returns an empty path when the base is missing or the
 * folder cannot be made private, so callers must check for an empty path.
 */
#include "stores/UserFiles.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include "stores/win32/KnownFolders.h"
#endif

namespace fs = std::filesystem;

namespace {

enum class Kind { Data, Config };

fs::path BaseDirectory(Kind kind) {
#ifdef _WIN32
    return kind == Kind::Data ? LocalAppDataFolder() : RoamingAppDataFolder();
#else
    const char* set = std::getenv(kind == Kind::Data ? "XDG_DATA_HOME" : "XDG_CONFIG_HOME");
    // Only an absolute path is taken. An empty or relative value falls back to HOME, as the XDG
    // base directory rules ask.
    if (set && *set == '/') {
        return set;
    }
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        return {};
    }
    return kind == Kind::Data ? fs::path(home) / ".local" / "share" : fs::path(home) / ".config";
#endif
}

fs::path ProgramDirectory(Kind kind) {
    const fs::path base = BaseDirectory(kind);
    if (base.empty()) {
        return {};
    }
    const fs::path folder = base / "qp715-manager";
    return CreatePrivateFolder(folder) ? folder : fs::path();
}

}  // namespace

fs::path UserDataDirectory() {
    return ProgramDirectory(Kind::Data);
}

fs::path UserConfigDirectory() {
    return ProgramDirectory(Kind::Config);
}

fs::path UserConfigHome() {
    return BaseDirectory(Kind::Config);
}

bool CreatePrivateFolder(const fs::path& folder) {
    std::error_code error;
    // An error here is not checked; what counts is whether a directory is there afterwards, so one
    // that already existed passes.
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder, error)) {
        return false;
    }
    // The mode is replaced whether the folder is new or old, so a wider existing mode is narrowed
    // too.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    return !error;
}

bool CreatePrivateFile(const fs::path& file) {
    {
        // Append mode creates a missing file without truncating one that exists. The stream closes
        // at the end of this block, before the mode is changed.
        std::ofstream create(file, std::ios::binary | std::ios::app);
        if (!create) {
            return false;
        }
    }
    std::error_code error;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                    error);
    return !error;
}

bool WritePrivateFile(const fs::path& file, const std::string& text) {
    if (!CreatePrivateFile(file)) {
        return false;
    }
    // The content is truncated only after the file is private, so the text never sits in a file
    // with a wider mode.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}
