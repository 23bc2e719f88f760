#pragma once

#include <cstdint>

// The History's connection that is up, for the tests of the Windows view, which take
// <windows.h>: its FILETIME and SYSTEMTIME are not the History's own, so the History's header
// stays out of them. Times in 100-ns units since 1601, local.
void SetRunningConnection(std::uint64_t start, std::uint64_t end, std::uint64_t received,
                          std::uint64_t sent);
void EndRunningConnection();
// Lets go of the process's History (FreeTrafficHistory): the next window reads the file afresh.
void ForgetTrafficHistory();
