#pragma once

#include <string>

#include "stores/PasswordVault.h"
#include "stores/Profile.h"

// The process's settings store, installed once at start-up before any modem object exists.
void InstallAppProfile(IProfile* profile, IPasswordVault* vault);
IProfile& AppProfile();

// The APN password. It is never written in the clear: it goes to the vault, and a clear copy
// left by an older version is read once and removed at the next save. When the vault does not
// answer, a saved password is kept for this run only.
std::string LoadStoredPassword();
void SaveStoredPassword(const std::string& password);

// True exactly once per run, at the first moment the password could not be protected (and is
// therefore kept for this run only); the window tells the user then.
bool TakePasswordNotProtectedNotice();
