#pragma once

#include <string>

// The current user's settings: named values in sections, strings and numbers. A value that is
// missing reads as the default given. Any thread; each call is complete in itself.
class IProfile {
  public:
    virtual ~IProfile() = default;
    virtual std::string GetProfileString(const std::string& section, const std::string& value,
                                         const std::string& fallback = {}) = 0;
    virtual bool WriteProfileString(const std::string& section, const std::string& value,
                                    const std::string& text) = 0;
    virtual unsigned GetProfileInt(const std::string& section, const std::string& value,
                                   unsigned fallback = 0) = 0;
    virtual bool WriteProfileInt(const std::string& section, const std::string& value,
                                 unsigned number) = 0;
    virtual void DeleteProfileValue(const std::string& section, const std::string& value) = 0;
};
