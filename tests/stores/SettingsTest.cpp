/*
 * Tests the per-user settings store: defaults for a fresh user, values written by one store object
 * and read by another, and owner-only modes for the file and its folder. It also checks that a
 * store that cannot write reports each failure and tells the user once. For the APN password, it
 * checks that it goes to the keyring through the Secret Service and never into the settings file,
 * and is kept only for the run when no keyring answers. Tests that need a running keyring or
 * private mounts skip themselves when these are unavailable.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "stores/Settings.h"
#include "stores/UserNotices.h"
#include "tests/support/Eventually.h"
#include "tests/support/Files.h"
#include "tests/support/NoticeLog.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/TestProfile.h"

namespace {

// Returns the permission bits of the path, or 0 if stat fails, so a missing file never matches an
// expected mode.
unsigned Mode(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

}  // namespace

TEST(Settings, AFreshUserReadsEveryDefault) {
    CTestProfile test;
    IProfile& profile = test.Profile();
    EXPECT_EQ(profile.GetProfileString(kSectionConfig, kValueAutoConnect), "");
    EXPECT_EQ(profile.GetProfileString(kSectionConfig, kValuePingTarget), "");
    EXPECT_EQ(profile.GetProfileInt(kSectionApn, kValuePass), 0u);
    EXPECT_EQ(profile.GetProfileString(kSectionApn, kValueApn), "");
    EXPECT_EQ(profile.GetProfileString(kSectionApn, kValueUser), "");
    EXPECT_EQ(profile.GetProfileString(kSectionApn, kValueCcid), "");
    // With an explicit default, a value that was never written reads as that default instead of 0.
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
    // The ICCID's leading space is part of the value: it must come back untrimmed.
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
    // The file must sit in a folder named after the application inside the user's configuration
    // folder.
    EXPECT_NE(test.FilePath().find("/Tolvane QP-715 Manager/"), std::string::npos);
}

// The settings hold the APN, its user name and the SIM's ICCID: the file and its folder are the
// user's alone, also where an older version left them open to others.
TEST(Settings, TheSettingsFileAndItsFolderAreTheUsersAlone) {
    CTestProfile test;
    const std::filesystem::path file = test.FilePath();
    // The first pass checks a fresh file; the second loosens both modes to 0755 and 0644 first,
    // and the next write must bring them back to 0700 and 0600.
    for (const bool leftOpen : {false, true}) {
        SCOPED_TRACE(leftOpen ? "left open" : "fresh");
        if (leftOpen) {
            ::chmod(file.parent_path().c_str(), 0755);
            ::chmod(file.c_str(), 0644);
        }
        ASSERT_TRUE(test.Profile().WriteProfileString(kSectionApn, kValueUser, "t-mobile"));
        EXPECT_EQ(Mode(file), 0600u);
        EXPECT_EQ(Mode(file.parent_path()), 0700u);
    }
}

// A settings folder on a full disk: every write says it failed, and the user is told once.
TEST(Settings, SettingsThatCannotBeWrittenAreToldOnce) {
    std::string why;
    if (!EnterPrivateMounts(&why)) {
        GTEST_SKIP() << why;
    }
    CNoticeLog log;
    CTestProfile test;
    // The grandparent of the file is the configuration home; a 16k tmpfs mounted over it hides its
    // contents and FillDisk uses up its room, so every write fails.
    const std::filesystem::path configHome =
        std::filesystem::path(test.FilePath()).parent_path().parent_path();
    ASSERT_TRUE(MountTmpfs(configHome, "size=16k"));
    FillDisk(configHome);
    EXPECT_FALSE(test.Profile().WriteProfileString(kSectionApn, kValueApn, "internet.telekom"));
    EXPECT_FALSE(test.Profile().WriteProfileInt(kSectionApn, kValuePass, 1));
    EXPECT_FALSE(test.Profile().WriteProfileString(kSectionApn, kValueUser, "t-mobile"));
    // Three failed writes still produce only one notice.
    EXPECT_EQ(log.Notices(), std::vector<UserNotice>{UserNotice::SettingsNotWritten});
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
    // The empty password must round-trip as empty, not as absent.
    for (const std::string password : {"s3cr3t-Pw", "", "second"}) {
        SaveStoredPassword(password);
        EXPECT_EQ(LoadStoredPassword(), password);
        // The keyring is written in the background, so the test polls until it holds the password.
        EXPECT_TRUE(Eventually([&] { return held() == password; })) << held();
    }
    test.Restart();  // the next run reads it from the keyring
    EXPECT_EQ(LoadStoredPassword(), "second");
    // Only the keyring holds the password; the file never contains it.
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
    // Saving through the keyring removes the plain-text entry from the file.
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
    // The listener is installed before the profile exists, so any notice raised while it is set up
    // is caught.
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
        // With nothing in the keyring, the next run has no password at all, not an empty one.
        EXPECT_EQ(LoadStoredPassword(), std::nullopt);
        EXPECT_EQ(ReadFile(test.FilePath()).find("only-in-memory"), std::string::npos);
        EXPECT_EQ(ReadFile(test.FilePath()).find("again"), std::string::npos);
    }
    // The listener is removed before comparing, so nothing raised afterwards can change the list
    // being checked.
    SetUserNoticeListener(nullptr);
    EXPECT_EQ(notices, std::vector<UserNotice>{UserNotice::PasswordKeptForThisRun});
}
