#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "stores/Settings.h"
#include "stores/UserNotices.h"
#include "tests/support/Eventually.h"
#include "tests/support/Files.h"
#include "tests/support/TestProfile.h"

TEST(Settings, AFreshUserReadsEveryDefault) {
    CTestProfile test;
    IProfile& profile = test.Profile();
    EXPECT_EQ(profile.GetProfileString(kSectionConfig, kValueAutoConnect), "");
    EXPECT_EQ(profile.GetProfileString(kSectionConfig, kValuePingTarget), "");
    EXPECT_EQ(profile.GetProfileInt(kSectionApn, kValuePass), 0u);
    EXPECT_EQ(profile.GetProfileString(kSectionApn, kValueApn), "");
    EXPECT_EQ(profile.GetProfileString(kSectionApn, kValueUser), "");
    EXPECT_EQ(profile.GetProfileString(kSectionApn, kValueCcid), "");
    EXPECT_EQ(profile.GetProfileInt(kSectionApn, kValuePass, 7), 7u);
}

TEST(Settings, EveryValueRoundTripsThroughTheUsersSettingsFile) {
    CTestProfile test;
    IProfile& profile = test.Profile();
    EXPECT_TRUE(profile.WriteProfileString(kSectionConfig, kValueAutoConnect, "YES"));
    EXPECT_TRUE(profile.WriteProfileString(kSectionConfig, kValuePingTarget, "9.9.9.9"));
    EXPECT_TRUE(profile.WriteProfileInt(kSectionApn, kValuePass, 1));
    EXPECT_TRUE(profile.WriteProfileString(kSectionApn, kValueApn, "internet.telekom"));
    EXPECT_TRUE(profile.WriteProfileString(kSectionApn, kValueUser, "t-mobile"));
    EXPECT_TRUE(profile.WriteProfileString(kSectionApn, kValueCcid, " 89490200001234567890"));

    // A second store object reads what the first wrote, as the next run would.
    CQtProfile again(test.Name());
    EXPECT_EQ(again.GetProfileString(kSectionConfig, kValueAutoConnect, ""), "YES");
    EXPECT_EQ(again.GetProfileString(kSectionConfig, kValuePingTarget, ""), "9.9.9.9");
    EXPECT_EQ(again.GetProfileInt(kSectionApn, kValuePass, 0), 1u);
    EXPECT_EQ(again.GetProfileString(kSectionApn, kValueApn, ""), "internet.telekom");
    EXPECT_EQ(again.GetProfileString(kSectionApn, kValueUser, ""), "t-mobile");
    EXPECT_EQ(again.GetProfileString(kSectionApn, kValueCcid, ""), " 89490200001234567890");

    const std::string file = ReadFile(test.FilePath());
    EXPECT_NE(file.find("[CONFIG]"), std::string::npos);
    EXPECT_NE(file.find("[APN]"), std::string::npos);
    EXPECT_NE(test.FilePath().find("/Tolvane QP-715 Manager/"), std::string::npos);
}

TEST(StoredPassword, RoundTripsThroughTheKeyringAndNeverReachesTheFile) {
    if (!CTestProfile::KeyringAvailable()) {
        GTEST_SKIP() << "needs the keyring that scripts/test starts";
    }
    CTestProfile test;
    CSecretServiceVault keyring(test.Name().toStdString());
    const auto held = [&] {
        std::string password;
        return keyring.Load(&password, {}) == IPasswordVault::Result::Ok ? password : "<none>";
    };
    for (const std::string password : {"s3cr3t-Pw", "", "second"}) {
        SaveStoredPassword(password);
        EXPECT_EQ(LoadStoredPassword(), password);
        EXPECT_TRUE(Eventually([&] { return held() == password; })) << held();
    }
    test.Restart();  // the next run reads it from the keyring
    EXPECT_EQ(LoadStoredPassword(), "second");
    EXPECT_EQ(ReadFile(test.FilePath()).find("second"), std::string::npos);
}

TEST(StoredPassword, AClearCopyIsReadOnceThenReplacedByTheProtectedForm) {
    if (!CTestProfile::KeyringAvailable()) {
        GTEST_SKIP() << "needs the keyring that scripts/test starts";
    }
    CTestProfile test;
    // What an older version left in the settings file.
    test.Profile().WriteProfileString(kSectionApn, kValuePassword, "old-clear");
    test.Restart();
    EXPECT_EQ(LoadStoredPassword(), "old-clear");
    SaveStoredPassword("new-protected");
    EXPECT_EQ(test.Profile().GetProfileString(kSectionApn, kValuePassword, "gone"), "gone");
    EXPECT_EQ(ReadFile(test.FilePath()).find("old-clear"), std::string::npos);
    CSecretServiceVault keyring(test.Name().toStdString());
    EXPECT_TRUE(Eventually([&] {
        std::string password;
        return keyring.Load(&password, {}) == IPasswordVault::Result::Ok &&
               password == "new-protected";
    }));
    test.Restart();
    EXPECT_EQ(LoadStoredPassword(), "new-protected");
}

TEST(StoredPassword, WithoutAKeyringItIsKeptForTheRunOnlyAndTheUserIsToldOnce) {
    // No session bus at all: the Secret Service cannot answer.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qp715-bus", 1);
    std::vector<UserNotice> notices;
    std::mutex mutex;
    SetUserNoticeListener([&](UserNotice notice) {
        std::lock_guard lock(mutex);
        notices.push_back(notice);
    });
    {
        CTestProfile test;
        SaveStoredPassword("only-in-memory");
        EXPECT_EQ(LoadStoredPassword(), "only-in-memory");
        SaveStoredPassword("again");
        EXPECT_EQ(LoadStoredPassword(), "again");
        test.Restart();  // every save has been tried by now; the next run has none
        EXPECT_EQ(LoadStoredPassword(), "");
        EXPECT_EQ(ReadFile(test.FilePath()).find("only-in-memory"), std::string::npos);
        EXPECT_EQ(ReadFile(test.FilePath()).find("again"), std::string::npos);
    }
    SetUserNoticeListener(nullptr);
    EXPECT_EQ(notices, std::vector<UserNotice>{UserNotice::PasswordKeptForThisRun});
}
