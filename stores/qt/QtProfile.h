#pragma once

#include <QString>
#include <mutex>

class QSettings;

#include "stores/Profile.h"

// The settings in Qt's per-user store (on Linux ~/.config/<organisation>/<application>.conf),
// one group per section. They hold the APN, its user name and the SIM's ICCID: the file and its
// folder are the user's alone. A write that fails is told to the user once
// (UserNotice::SettingsNotWritten).
class CQtProfile : public IProfile {
  public:
    static constexpr const char* kOrganisation = "Tolvane QP-715 Manager";

    explicit CQtProfile(QString application = "qp715-manager");

    std::string GetProfileString(const std::string& section, const std::string& value,
                                 const std::string& fallback) override;
    bool WriteProfileString(const std::string& section, const std::string& value,
                            const std::string& text) override;
    unsigned GetProfileInt(const std::string& section, const std::string& value,
                           unsigned fallback) override;
    bool WriteProfileInt(const std::string& section, const std::string& value,
                         unsigned number) override;
    void DeleteProfileValue(const std::string& section, const std::string& value) override;

  private:
    // One QSettings per access, under the lock: the window and the modem both use the profile.
    template <typename Access>
    auto WithSettings(Access access);
    // Makes the file private, runs the change and writes the file; false when it fails.
    template <typename Change>
    bool Write(Change change);

    QString m_application;
    std::mutex m_mutex;
};
