#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <QSettings>
#include <atomic>
#include <cstdlib>
#include <string>

#include "stores/AppProfile.h"
#include "stores/qt/QtProfile.h"
#include "stores/secret/SecretServiceVault.h"

// A fresh per-user profile for one test (a name of its own in the test run's private config
// folder) with the real keyring, installed as the process's settings store.
class CTestProfile {
  public:
    CTestProfile() { InstallAppProfile(&m_profile, &m_vault); }
    ~CTestProfile() { InstallAppProfile(nullptr, nullptr); }

    IProfile& Profile() { return m_profile; }
    // As the next run of the program finds the settings and the keyring.
    void Restart() {
        InstallAppProfile(nullptr, nullptr);
        InstallAppProfile(&m_profile, &m_vault);
    }
    const QString& Name() const { return m_name; }

    // The settings file as Qt writes it.
    std::string FilePath() const {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, CQtProfile::kOrganisation,
                         m_name)
            .fileName()
            .toStdString();
    }

    static bool KeyringAvailable() { return std::getenv("QP715_TEST_KEYRING") != nullptr; }

  private:
    static QString UniqueName() {
        static std::atomic<int> counter{0};
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        return QString("qp715-test-%1-%2-%3")
            .arg(test ? test->name() : "none")
            .arg(::getpid())
            .arg(counter++);
    }

    QString m_name = UniqueName();
    CQtProfile m_profile{m_name};
    CSecretServiceVault m_vault{m_name.toStdString()};
};
