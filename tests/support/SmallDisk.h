#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

// A disk of a few kilobytes: a tmpfs mounted over a folder, in a mount namespace of the calling
// thread and of the threads it starts (needs root), so that nothing outside sees it. It fills up
// as a real disk does: a write that needs one block more than is left is cut short or refused.
class CSmallDisk {
  public:
    static constexpr std::size_t kBlock = 4096;

    CSmallDisk(std::filesystem::path folder, std::size_t blocks) : m_folder(std::move(folder)) {
        std::filesystem::create_directories(m_folder);
        const std::string options = "size=" + std::to_string(blocks * kBlock) + ",mode=0700";
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            m_error = std::strerror(errno);
            return;
        }
        m_mounted = true;
    }
    ~CSmallDisk() {
        if (m_mounted) {
            ::umount2(m_folder.c_str(), MNT_DETACH);
        }
    }
    CSmallDisk(const CSmallDisk&) = delete;
    CSmallDisk& operator=(const CSmallDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    // Why it could not be mounted.
    const std::string& Error() const { return m_error; }

  private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
    std::string m_error;
};
