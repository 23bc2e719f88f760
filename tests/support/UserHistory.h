#pragma once

#include <stdlib.h>

#include <filesystem>

#include "stores/UserFiles.h"
#include "tests/support/Files.h"

// The History file where the program looks for it, for a test that writes its own: on Linux in
// the folder given (the test's own data folder, XDG_DATA_HOME); on Windows in the user's own
// folder, where the test programs run one after the other.
inline std::filesystem::path TestHistoryFile([[maybe_unused]] const CTempFolder& folder) {
#ifndef _WIN32
    ::setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
#endif
    return UserDataDirectory() / "History";
}
