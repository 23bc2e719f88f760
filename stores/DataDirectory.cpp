/*
 * Builds the program's per-user data and configuration folders from environment variables,
 * creating each on first use with owner-only permissions. Both calls return an empty path when no
 * base is set or the folder is not a directory afterwards.
 */
#include "stores/DataDirectory.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace {

enum class Kind { Data, Config };

fs::path BaseDirectory(Kind kind) {
#ifdef _WIN32
    const char* local = std::getenv(kind == Kind::Data ? "LOCALAPPDATA" : "APPDATA");
    return local && *local ? fs::path(local) : fs::path();
#else
    const char* set = std::getenv(kind == Kind::Data ? "XDG_DATA_HOME" : "XDG_CONFIG_HOME");
    // Only an absolute path counts; a relative or empty value falls back to the default under
    // HOME.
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
    std::error_code error;
    // Permissions are replaced only when this call created the folder; an existing one keeps its
    // own.
    if (fs::create_directories(folder, error)) {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    }
    return fs::is_directory(folder, error) ? folder : fs::path();
}

}  // namespace

fs::path UserDataDirectory() {
    return ProgramDirectory(Kind::Data);
}

fs::path UserConfigDirectory() {
    return ProgramDirectory(Kind::Config);
}
