#include "stores/qt/QtProfile.h"

#include <QSettings>

namespace {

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

std::string CQtProfile::GetProfileString(const std::string& section, const std::string& value,
                                         const std::string& fallback) {
    return WithSettings([&](QSettings& settings) {
        const QVariant stored = settings.value(Key(section, value));
        return stored.isValid() ? stored.toString().toStdString() : fallback;
    });
}

bool CQtProfile::WriteProfileString(const std::string& section, const std::string& value,
                                    const std::string& text) {
    return WithSettings([&](QSettings& settings) {
        settings.setValue(Key(section, value), QString::fromStdString(text));
        settings.sync();
        return settings.status() == QSettings::NoError;
    });
}

unsigned CQtProfile::GetProfileInt(const std::string& section, const std::string& value,
                                   unsigned fallback) {
    return WithSettings([&](QSettings& settings) {
        bool ok = false;
        const unsigned number = settings.value(Key(section, value)).toUInt(&ok);
        return ok ? number : fallback;
    });
}

bool CQtProfile::WriteProfileInt(const std::string& section, const std::string& value,
                                 unsigned number) {
    return WithSettings([&](QSettings& settings) {
        settings.setValue(Key(section, value), number);
        settings.sync();
        return settings.status() == QSettings::NoError;
    });
}

void CQtProfile::DeleteProfileValue(const std::string& section, const std::string& value) {
    WithSettings([&](QSettings& settings) {
        settings.remove(Key(section, value));
        return true;
    });
}
