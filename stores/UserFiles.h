#pragma once

#include <filesystem>
#include <string>

// The program's per-user folders and files.

// The program's per-user folders, created readable by the user only if they are missing; empty
// when they cannot be had. On Linux: data in $XDG_DATA_HOME/qp715-manager (by default
// ~/.local/share/qp715-manager), configuration in $XDG_CONFIG_HOME/qp715-manager (by default
// ~/.config/qp715-manager). On Windows: the user's local application data folder and roaming
// application data folder, each with qp715-manager in it.
std::filesystem::path UserDataDirectory();
std::filesystem::path UserConfigDirectory();
// The user's configuration folder that holds the programs' own ($XDG_CONFIG_HOME, else
// ~/.config; the roaming application data folder on Windows), as it is named: nothing is made.
// Empty when there is none.
std::filesystem::path UserConfigHome();

// Makes sure the folder exists and is open to the user only (also when it existed with a wider
// mode). False when that cannot be done.
bool CreatePrivateFolder(const std::filesystem::path& folder);
// Makes sure the file exists and is readable and writable by the user only, before anything
// goes into it (also when it existed with a wider mode). False when that cannot be done.
bool CreatePrivateFile(const std::filesystem::path& file);
// Replaces the file's content with text, in a file made private first.
bool WritePrivateFile(const std::filesystem::path& file, const std::string& text);
