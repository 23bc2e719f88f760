#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

// Mounts of this test process's own (root only): the process leaves the machine's mount
// namespace, so that a tmpfs over /tmp, or a tiny one that is full, is seen by this process
// and its children alone. A test that calls it skips where it cannot be had.
inline bool EnterPrivateMounts(std::string* why) {
    if (::geteuid() != 0) {
        *why = "needs root for a mount namespace of its own";
        return false;
    }
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        *why = std::string("no mount namespace of its own: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// A fresh tmpfs over the folder (in this process's own mounts), e.g. "mode=1777" for a /tmp
// of its own or "size=8k" for a small disk.
inline bool MountTmpfs(const std::filesystem::path& at, const std::string& options) {
    std::filesystem::create_directories(at);
    return ::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// A /tmp of this process's own. A checkout under the old /tmp that holds this test program (its
// sources and builds) stays in view, bound into the new one: the programs under test live there.
inline bool MountPrivateTmp() {
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    std::filesystem::path kept;
    if (auto part = program.begin(); std::distance(part, program.end()) > 3 && *++part == "tmp") {
        kept = std::filesystem::path("/tmp") / *++part;
    }
    const int held = kept.empty() ? -1 : ::open(kept.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    bool mounted = MountTmpfs("/tmp", "mode=1777");
    if (mounted && held >= 0) {
        std::filesystem::create_directories(kept);
        const std::string source = "/proc/self/fd/" + std::to_string(held);
        mounted = ::mount(source.c_str(), kept.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0;
    }
    if (held >= 0) {
        ::close(held);
    }
    return mounted;
}

// Fills the file system that holds the folder until no byte more fits.
inline void FillDisk(const std::filesystem::path& folder) {
    std::ofstream filler(folder / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
    filler.clear();
    // What is left below a whole block, byte by byte.
    while (filler.put('x') && filler.flush()) {
    }
}

// Skips the test unless it runs in mounts of its own with a /tmp of its own.
#define QP715_PRIVATE_TMP()                                     \
    do {                                                        \
        std::string privateMountsWhy;                           \
        if (!EnterPrivateMounts(&privateMountsWhy)) {           \
            GTEST_SKIP() << privateMountsWhy;                   \
        }                                                       \
        ASSERT_TRUE(MountPrivateTmp()) << std::strerror(errno); \
    } while (false)
