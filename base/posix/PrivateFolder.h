#pragma once

#include <filesystem>
#include <string>

#include "base/posix/UniqueFd.h"

// Folders of this user's alone, for what other local users must neither read nor plant: where
// the simulators announce their ports and where the program's single copy is found. A folder is
// the user's alone when lstat shows a folder (not a link) owned by this user with mode 0700.

// Opens the folder when it is the user's alone; when it is missing and create is set, it is made
// so first. An invalid descriptor, with the reason in *why, otherwise.
CUniqueFd OpenPrivateFolder(const std::filesystem::path& folder, bool create, std::string* why);

// The user's runtime folder, a folder that OpenPrivateFolder makes and checks: $XDG_RUNTIME_DIR
// when it names a folder of the user's alone (su keeps the caller's); without it (ssh, su, cron)
// qp715-runtime-<machine> in the user's cache folder ($XDG_CACHE_HOME, else ~/.cache, which is
// made when missing) when that is the user's own; only without a home of the user's own,
// /tmp/qp715-<uid> (where another user may have taken the name first).
std::filesystem::path UserRuntimeFolder();
