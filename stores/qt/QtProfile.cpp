/*
 * Backs the profile with QSettings. Each read or write opens a fresh QSettings for the
 * organisation and application under the instance's mutex, so threads never share one object.
 * Reads give the stored value or the caller's fallback. Writes go through Write, which makes the
 * file and its folder private, applies the change, syncs, and raises SettingsNotWritten when any
 * step fails. Keys take the form "section/value", so each section is a QSettings group.
 */
#include "stores/qt/QtProfile.h"

#include <QSettings>
#include <filesystem>

#include "stores/UserFiles.h"
#include "stores/UserNotices.h"

namespace {

// Section "APN" and value "USER" give the key "APN/USER".
QString Key(const std::string& section, const std::string& value) {
    return QString::fromStdString(section) + '/' + QString::fromStdString(value);
}

}  // namespace

CQtProfile::CQtProfile(QString application) : m_application(std::move(application)) {}

template <typename Access>
auto CQtProfile::WithSettings(Access access) {
    std::lock_guard lock(m_mutex);
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, m_application);
    return access(settings);
}

template <typename Change>
bool CQtProfile::Write(Change change) {
    const bool written = WithSettings([&](QSettings& settings) {
        // Qt keeps the mode of the file it replaces: made private once, it stays so.
        const std::filesystem::path file = settings.fileName().toStdString();
        // If the folder or the file cannot be made private, the change is never applied, and the
        // caller gets false and the notice.
        if (!CreatePrivateFolder(file.parent_path()) || !CreatePrivateFile(file)) {
            return false;
        }
        change(settings);
        // The sync writes now rather than when the QSettings is destroyed, so the status check
        // below reports this write.
        settings.sync();
        return settings.status() == QSettings::NoError;
    });
    // The notice is raised after the lock has been released.
    if (!written) {
        RaiseUserNotice(UserNotice::SettingsNotWritten);
    }
    return written;
}

std::string CQtProfile::GetProfileString(const std::string& section, const std::string& value,
                                         const std::string& fallback) {
    return WithSettings([&](QSettings& settings) {
        const QVariant stored = settings.value(Key(section, value));
        return stored.isValid() ? stored.toString().toStdString() : fallback;
    });
}

bool CQtProfile::WriteProfileString(const std::string& section, const std::string& value,
                                    const std::string& text) {
    return Write([&](QSettings& settings) {
        settings.setValue(Key(section, value), QString::fromStdString(text));
    });
}

unsigned CQtProfile::GetProfileInt(const std::string& section, const std::string& value,
                                   unsigned fallback) {
    return WithSettings([&](QSettings& settings) {
        bool ok = false;
        // For a missing or non-numeric value such as "abc", ok stays false and the fallback is
        // returned.
        const unsigned number = settings.value(Key(section, value)).toUInt(&ok);
        return ok ? number : fallback;
    });
}

bool CQtProfile::WriteProfileInt(const std::string& section, const std::string& value,
                                 unsigned number) {
    return Write([&](QSettings& settings) { settings.setValue(Key(section, value), number); });
}

void CQtProfile::DeleteProfileValue(const std::string& section, const std::string& value) {
    // The result is dropped here; a failed delete still reaches the user through the notice that
    // Write raises.
    Write([&](QSettings& settings) { settings.remove(Key(section, value)); });
}
