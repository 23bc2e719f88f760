/*
 * Resolves the user's local and roaming application-data folders through the shell, creating them
 * when missing, and returns an empty path when the shell call fails.
 */
#include "stores/win32/KnownFolders.h"

#include <windows.h>

#include <shlobj.h>

namespace {

std::filesystem::path KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::filesystem::path folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path))) {
        folder = path;
    }
    ::CoTaskMemFree(path);  // also when the call failed
    return folder;
}

}  // namespace

std::filesystem::path LocalAppDataFolder() {
    return KnownFolder(FOLDERID_LocalAppData);
}

std::filesystem::path RoamingAppDataFolder() {
    return KnownFolder(FOLDERID_RoamingAppData);
}
