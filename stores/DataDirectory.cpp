#include "stores/DataDirectory.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path BaseDirectory() {
#ifdef _WIN32
    const char* local = std::getenv("LOCALAPPDATA");
    return local && *local ? fs::path(local) : fs::path();
#else
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/') {
        return data;
    }
    const char* home = std::getenv("HOME");
    return home && *home ? fs::path(home) / ".local" / "share" : fs::path();
#endif
}

}  // namespace

fs::path UserDataDirectory() {
    const fs::path base = BaseDirectory();
    if (base.empty()) {
        return {};
    }
    const fs::path folder = base / "qp715-manager";
    std::error_code error;
    if (fs::create_directories(folder, error)) {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    }
    return fs::is_directory(folder, error) ? folder : fs::path();
}
