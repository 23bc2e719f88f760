#include "stores/AppProfile.h"

#include <memory>

#include "stores/PasswordKeeper.h"
#include "stores/Settings.h"

namespace {

IProfile* g_profile = nullptr;
std::unique_ptr<CPasswordKeeper> g_keeper;

}  // namespace

bool InstallAppProfile(IProfile* profile, IPasswordVault* vault) {
    if (profile != nullptr && g_profile != nullptr && g_profile != profile) {
        return false;
    }
    g_keeper.reset();
    g_profile = profile;
    if (vault != nullptr) {
        g_keeper = std::make_unique<CPasswordKeeper>(*vault);
    }
    return true;
}

IProfile& AppProfile() {
    return *g_profile;
}

std::optional<std::string> LoadStoredPassword(std::stop_token stop) {
    if (auto password = g_keeper->Load(stop)) {
        return password;
    }
    // A clear copy from an older version is used as it is until the next save replaces it.
    std::string clear = g_profile->GetProfileString(kSectionApn, kValuePassword);
    return clear.empty() ? std::nullopt : std::optional(std::move(clear));
}

void SaveStoredPassword(const std::string& password) {
    // The clear copy goes first: on Windows the protected password takes the same value name,
    // written by the keeper's thread.
    g_profile->DeleteProfileValue(kSectionApn, kValuePassword);
    g_keeper->Save(password);
}
