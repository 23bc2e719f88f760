/*
 * Keeps settings and one password in memory. CMemoryProfile holds strings and numbers in two
 * separate maps keyed by section and value name, so a string and a number of the same name live
 * side by side and reading one never sees the other; DeleteProfileValue clears both. Every profile
 * and vault method holds its object's mutex, so several threads may read and write at once.
 * CMemoryVault keeps a single password and ignores the stop token.
 */
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "stores/PasswordVault.h"
#include "stores/Profile.h"

// Settings and a password vault that live in memory only, for programs that drive the dialogue
// without a user's files or keyring (benchmarks, fuzz drivers).
class CMemoryProfile : public IProfile {
  public:
    std::string GetProfileString(const std::string& section, const std::string& value,
                                 const std::string& fallback) override {
        std::lock_guard lock(m_mutex);
        const auto it = m_strings.find({section, value});
        // An unknown pair gives the caller's fallback, and reading stores nothing.
        return it == m_strings.end() ? fallback : it->second;
    }
    bool WriteProfileString(const std::string& section, const std::string& value,
                            const std::string& text) override {
        std::lock_guard lock(m_mutex);
        // Writing replaces any earlier text for the pair and always reports success.
        m_strings[{section, value}] = text;
        return true;
    }
    unsigned GetProfileInt(const std::string& section, const std::string& value,
                           unsigned fallback) override {
        std::lock_guard lock(m_mutex);
        const auto it = m_numbers.find({section, value});
        return it == m_numbers.end() ? fallback : it->second;
    }
    bool WriteProfileInt(const std::string& section, const std::string& value,
                         unsigned number) override {
        std::lock_guard lock(m_mutex);
        m_numbers[{section, value}] = number;
        return true;
    }
    void DeleteProfileValue(const std::string& section, const std::string& value) override {
        std::lock_guard lock(m_mutex);
        m_strings.erase({section, value});
        // Erasing a pair that is absent from either map does nothing, so deleting twice is
        // harmless.
        m_numbers.erase({section, value});
    }

  private:
    using Key = std::pair<std::string, std::string>;
    std::mutex m_mutex;
    std::map<Key, std::string> m_strings;
    std::map<Key, unsigned> m_numbers;
};

class CMemoryVault : public IPasswordVault {
  public:
    Result Load(std::string* password, std::stop_token) override {
        std::lock_guard lock(m_mutex);
        *password = m_password;
        // Answers Ok even when nothing has been stored yet, never NotFound.
        return Result::Ok;
    }
    Result Store(const std::string& password, std::stop_token) override {
        std::lock_guard lock(m_mutex);
        m_password = password;
        return Result::Ok;
    }

  private:
    std::mutex m_mutex;
    std::string m_password;
};
