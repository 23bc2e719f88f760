#pragma once

#include <gtest/gtest.h>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The whole file, byte for byte; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline long ProcessId() {
#ifdef _WIN32
    return _getpid();
#else
    return ::getpid();
#endif
}

// A name of the running test's own: the prefix, this process and the test, so that tests in
// parallel processes never share a file or a profile.
inline std::string TestScopedName(const std::string& prefix) {
    return prefix + "-" + std::to_string(ProcessId()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// An empty folder of the running test's own, removed with the object.
class CTempFolder {
  public:
    CTempFolder() : m_path(std::filesystem::temp_directory_path() / TestScopedName("qp715")) {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~CTempFolder() { std::filesystem::remove_all(m_path); }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};
