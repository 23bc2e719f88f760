#include "stores/AppProfile.h"

#include <memory>

#include "stores/PasswordKeeper.h"
#include "stores/Settings.h"

namespace {

IProfile* g_profile = nullptr;
std::unique_ptr<CPasswordKeeper> g_keeper;

}  // namespace

void InstallAppProfile(IProfile* profile, IPasswordVault* vault) {
    g_keeper.reset();
    g_profile = profile;
    if (vault != nullptr) {
        g_keeper = std::make_unique<CPasswordKeeper>(*vault);
    }
}

IProfile& AppProfile() {
    return *g_profile;
}

std::string LoadStoredPassword(std::stop_token stop) {
    if (auto password = g_keeper->Load(stop)) {
        return *password;
    }
    // A clear copy from an older version is used as it is until the next save replaces it.
    return g_profile->GetProfileString(kSectionApn, kValuePassword);
}

void SaveStoredPassword(const std::string& password) {
    g_keeper->Save(password);
    g_profile->DeleteProfileValue(kSectionApn, kValuePassword);
}
