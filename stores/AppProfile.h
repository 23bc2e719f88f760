#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "stores/PasswordVault.h"
#include "stores/Profile.h"

// The process's settings store, installed once at start-up before any modem object exists;
// installing starts reading the vault (null, null takes the store down again). The modem's
// threads read it without a lock: another store is refused (false, nothing changed) while one
// is installed, as it would change under their feet.
bool InstallAppProfile(IProfile* profile, IPasswordVault* vault);
IProfile& AppProfile();

// The APN password. It is never written in the clear: it goes to the vault, and a clear copy
// left by an older version is read until the next save removes it. The vault works on a thread
// of its own; when it does not answer, a saved password is kept for this run only and the user
// is told once (UserNotice::PasswordKeptForThisRun).
// Loading waits for the vault's first reading, which a request on stop ends; nothing when the
// password is not known (the vault did not answer or holds none, and no clear copy is left).
std::optional<std::string> LoadStoredPassword(std::stop_token stop = {});
void SaveStoredPassword(const std::string& password);
