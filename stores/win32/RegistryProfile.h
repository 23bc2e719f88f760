#pragma once

#include <string>

#include "stores/Profile.h"

// The settings in the current user's registry: each section a key under
// HKCU\Software\Tolvane QP-715 Manager\<application>\, strings as REG_SZ, numbers as
// REG_DWORD. A value of another type or size reads as missing.
class CRegistryProfile : public IProfile {
  public:
    explicit CRegistryProfile(std::string application = "qp715-manager")
        : m_application(std::move(application)) {}

    std::string GetProfileString(const std::string& section, const std::string& value,
                                 const std::string& fallback) override;
    bool WriteProfileString(const std::string& section, const std::string& value,
                            const std::string& text) override;
    unsigned GetProfileInt(const std::string& section, const std::string& value,
                           unsigned fallback) override;
    bool WriteProfileInt(const std::string& section, const std::string& value,
                         unsigned number) override;
    void DeleteProfileValue(const std::string& section, const std::string& value) override;

    const std::string& Application() const { return m_application; }

  private:
    std::string m_application;
};
