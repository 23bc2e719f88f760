#pragma once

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
#define QP715_PRIVATE_TMP()                                                   \
    do {                                                                      \
        std::string privateMountsWhy;                                         \
        if (!EnterPrivateMounts(&privateMountsWhy)) {                         \
            GTEST_SKIP() << privateMountsWhy;                                 \
        }                                                                     \
        ASSERT_TRUE(MountTmpfs("/tmp", "mode=1777")) << std::strerror(errno); \
    } while (false)
