#pragma once

#include <filesystem>

// The user's folders as the shell knows them (never the current directory): local application
// data (FOLDERID_LocalAppData), for files that stay on this machine, and roaming application
// data (FOLDERID_RoamingAppData). Empty when the shell has none.
std::filesystem::path LocalAppDataFolder();
std::filesystem::path RoamingAppDataFolder();
