#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>

// pppd must not outlive the program that dialled: a link left up would be unmanaged, and the
// next dial would find the modem busy. pppd runs under a guard, a small process forked from the
// program, that starts pppd and ends it (SIGTERM, as a hang-up does) as soon as the program lets
// go of the guard's pipe: at the hang-up, and when the program ends in any way, kill -9
// included. A pppd that has not ended within a bound after that (hung in a script, or on a
// device that no longer answers) is killed: the program's end waits for its links, and a
// modem held by a pppd that never ends cannot be dialled again. pppd's parent-death signal could
// not do this: the kernel clears it when pppd (setuid root) starts, and it would fire when the
// thread that forked ends, not the program.

// The name the guard runs under (its comm, as ps shows it).
inline constexpr const char* kPppdGuardName = "pppd-guard";

// How long pppd has to end its link after SIGTERM before it is killed: its goodbye to the peer
// (three Terminate-Requests, three seconds apart, by default), the modem's hang-up and its
// scripts.
inline constexpr std::chrono::milliseconds kPppdEndBound = std::chrono::seconds(20);

// What pppd starts with; everything is prepared before the fork, which runs only calls that are
// safe there.
struct PppdLaunch {
    const char* path = nullptr;
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    int log = -1;       // pppd's standard output and error
    int password = -1;  // pppd's descriptor 3
    int hold = -1;      // the guard's end of the pipe whose other end the program holds
    std::chrono::milliseconds endBound = kPppdEndBound;  // from SIGTERM to SIGKILL
};

// Starts the guard, which starts pppd; the guard's process id, or -1. The guard ends once pppd
// has ended, with pppd's exit status, or 128 + the number of the signal that ended pppd.
pid_t StartGuardedPppd(const PppdLaunch& launch);

// Ends (SIGTERM) a pppd that a run of ours left behind when its program and guard were both
// killed outright: the process that pppd's pid file names, when it is pppd, of this user, runs
// with a file of the folder (the user's entry) on its command line, and no guard watches it.
// Anything else the file names is left alone. Returns whether one was ended.
bool EndLeftoverPppd(const std::filesystem::path& pidFile, const std::filesystem::path& folder);
