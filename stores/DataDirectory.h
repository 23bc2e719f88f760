#pragma once

#include <filesystem>

// The program's per-user data folder (on Linux $XDG_DATA_HOME/qp715-manager, by default
// ~/.local/share/qp715-manager), created readable by the user only if it is missing.
// Empty when it cannot be had.
std::filesystem::path UserDataDirectory();
