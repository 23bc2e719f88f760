#include "stores/AppProfile.h"

#include <mutex>
#include <optional>

#include "stores/Settings.h"

namespace {

IProfile* g_profile = nullptr;
IPasswordVault* g_vault = nullptr;

// The password of this run when the vault could not take it, and whether the user has been
// told. Reached from the window's thread and the modem's reader thread.
std::mutex g_passwordMutex;
std::optional<std::string> g_runOnlyPassword;
bool g_noticePending = false;
bool g_noticeGiven = false;

void NoteNotProtected() {
    if (!g_noticeGiven) {
        g_noticePending = true;
    }
}

}  // namespace

void InstallAppProfile(IProfile* profile, IPasswordVault* vault) {
    std::lock_guard lock(g_passwordMutex);
    g_profile = profile;
    g_vault = vault;
    g_runOnlyPassword.reset();
    g_noticePending = false;
    g_noticeGiven = false;
}

IProfile& AppProfile() {
    return *g_profile;
}

std::string LoadStoredPassword() {
    std::lock_guard lock(g_passwordMutex);
    if (g_runOnlyPassword) {
        return *g_runOnlyPassword;
    }
    std::string password;
    const auto result = g_vault->Load(&password);
    if (result == IPasswordVault::Result::Ok) {
        return password;
    }
    if (result == IPasswordVault::Result::Unavailable) {
        NoteNotProtected();
    }
    // A clear copy from an older version is used as it is until the next save replaces it.
    return g_profile->GetProfileString(kSectionApn, kValuePassword);
}

void SaveStoredPassword(const std::string& password) {
    std::lock_guard lock(g_passwordMutex);
    // The clear copy goes first: on Windows the protected password takes the same value name.
    g_profile->DeleteProfileValue(kSectionApn, kValuePassword);
    if (g_vault->Store(password) == IPasswordVault::Result::Ok) {
        g_runOnlyPassword.reset();
    } else {
        g_runOnlyPassword = password;
        NoteNotProtected();
    }
}

bool TakePasswordNotProtectedNotice() {
    std::lock_guard lock(g_passwordMutex);
    if (!g_noticePending) {
        return false;
    }
    g_noticePending = false;
    g_noticeGiven = true;
    return true;
}
