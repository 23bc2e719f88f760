#pragma once

#include <filesystem>

// The program's per-user folders, created readable by the user only if they are missing; empty
// when they cannot be had. On Linux: data in $XDG_DATA_HOME/qp715-manager (by default
// ~/.local/share/qp715-manager), configuration in $XDG_CONFIG_HOME/qp715-manager (by default
// ~/.config/qp715-manager).
std::filesystem::path UserDataDirectory();
std::filesystem::path UserConfigDirectory();
