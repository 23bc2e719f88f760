// The APN password's way to the keyring and back, when the keyring is slow, silent or refuses.

#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "stores/AppProfile.h"
#include "stores/Settings.h"
#include "stores/UserNotices.h"
#include "stores/secret/SecretServiceVault.h"
#include "tests/support/Eventually.h"
#include "tests/support/GatedVault.h"
#include "tests/support/MemoryStores.h"
#include "tests/support/NoticeLog.h"
#include "tests/support/SilentKeyring.h"

using namespace std::chrono_literals;

TEST(PasswordKeeper, AKeyringThatNeverAnswersHoldsUpNeitherTheModemNorTheEnd) {
    CNoticeLog log;
    CMemoryProfile profile;
    profile.WriteProfileString(kSectionApn, kValuePassword, "old-clear");
    CGatedVault vault;
    InstallAppProfile(&profile, &vault);

    // The modem's reader waits for the start's reading until its modem is stopped; it then
    // goes on with what the settings file holds.
    std::stop_source modemStop;
    auto load =
        std::async(std::launch::async, [&] { return LoadStoredPassword(modemStop.get_token()); });
    modemStop.request_stop();
    ASSERT_EQ(load.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(load.get(), "old-clear");

    // A password typed now is this run's at once, while the vault still asks the user.
    SaveStoredPassword("typed");
    EXPECT_EQ(LoadStoredPassword(), "typed");
    EXPECT_EQ(profile.GetProfileString(kSectionApn, kValuePassword, "removed"), "removed");

    // The end stops what the vault does; ending tells the user nothing.
    InstallAppProfile(nullptr, nullptr);
    EXPECT_TRUE(vault.Stopped());
    EXPECT_TRUE(log.Notices().empty());
}

// A keyring call that does not end when stopped (a library that loses the call's end): the end
// leaves it behind and goes on, and the program ends all the same.
TEST(PasswordKeeper, AVaultCallThatNeverEndsIsLeftBehindAtTheEnd) {
    CMemoryProfile profile;
    // Never destroyed: the call left behind may still be in it when the test program ends.
    static CGatedVault& vault = *new CGatedVault(/*ignoresStop=*/true);
    InstallAppProfile(&profile, &vault);
    SaveStoredPassword("typed");
    EXPECT_EQ(LoadStoredPassword(), "typed");
    auto end = std::async(std::launch::async, [] { InstallAppProfile(nullptr, nullptr); });
    const bool ended = end.wait_for(60s) == std::future_status::ready;
    vault.Open();  // lets the call end, whether it was left behind or is still waited for
    EXPECT_TRUE(ended);
}

TEST(PasswordKeeper, AVaultThatRefusesKeepsThePasswordForThisRunAndSaysSoOnce) {
    CNoticeLog log;
    CMemoryProfile profile;
    CGatedVault vault;
    vault.Open(/*refuse=*/true);
    InstallAppProfile(&profile, &vault);
    SaveStoredPassword("first");
    ASSERT_TRUE(Eventually([&] { return !log.Notices().empty(); }));
    SaveStoredPassword("second");
    EXPECT_EQ(LoadStoredPassword(), "second");
    InstallAppProfile(nullptr, nullptr);  // every save has been tried by now
    EXPECT_EQ(log.Notices(), std::vector<UserNotice>{UserNotice::PasswordKeptForThisRun});
    EXPECT_EQ(vault.Held(), "");
    EXPECT_EQ(profile.GetProfileString(kSectionApn, kValuePassword, ""), "");
}

TEST(PasswordKeeper, TheLatestSaveReachesTheVaultAndOutranksAnOlderReading) {
    CMemoryProfile profile;
    CGatedVault vault;
    vault.Hold("from-last-run");
    InstallAppProfile(&profile, &vault);
    // Saves come faster than the vault answers (the APN search tries one candidate after another).
    for (int i = 1; i <= 20; ++i) {
        SaveStoredPassword("candidate-" + std::to_string(i));
    }
    vault.Open();
    EXPECT_EQ(LoadStoredPassword(), "candidate-20");
    EXPECT_TRUE(Eventually([&] { return vault.Held() == "candidate-20"; }));
    InstallAppProfile(nullptr, nullptr);

    // The next run reads what the vault holds.
    InstallAppProfile(&profile, &vault);
    EXPECT_EQ(LoadStoredPassword(), "candidate-20");
    InstallAppProfile(nullptr, nullptr);
}

// The modem's threads read the settings store without a lock: while one is installed, another
// is refused and the first one's values and password stay the process's.
TEST(PasswordKeeper, TheProcessHasOneSettingsStoreAtATime) {
    CMemoryProfile first;
    first.WriteProfileString(kSectionApn, kValueApn, "first.apn");
    CGatedVault firstVault;
    firstVault.Hold("first-password");
    firstVault.Open();
    CMemoryProfile second;
    CGatedVault secondVault;
    secondVault.Hold("second-password");
    secondVault.Open();

    ASSERT_TRUE(InstallAppProfile(&first, &firstVault));
    EXPECT_FALSE(InstallAppProfile(&second, &secondVault));
    EXPECT_EQ(AppProfile().GetProfileString(kSectionApn, kValueApn), "first.apn");
    EXPECT_EQ(LoadStoredPassword(), "first-password");
    EXPECT_TRUE(InstallAppProfile(&first, &firstVault));  // the same one again is no other
    InstallAppProfile(nullptr, nullptr);

    EXPECT_TRUE(InstallAppProfile(&second, &secondVault));
    EXPECT_EQ(LoadStoredPassword(), "second-password");
    InstallAppProfile(nullptr, nullptr);
}

TEST(SecretServiceVault, AKeyringThatNeverAnswersEndsAtTheBoundOrWhenStopped) {
    CSilentKeyring keyring;
    ASSERT_TRUE(keyring.Ready());
    CSecretServiceVault bounded("qp715-silent", 300ms);
    std::string password = "untouched";
    EXPECT_EQ(bounded.Load(&password, {}), IPasswordVault::Result::Unavailable);
    EXPECT_EQ(bounded.Store("secret", {}), IPasswordVault::Result::Unavailable);
    EXPECT_EQ(password, "untouched");

    // With the bound a user needs for the prompt, a stop ends the wait (the program's end).
    CSecretServiceVault waiting("qp715-silent");
    std::stop_source end;
    auto load = std::async(std::launch::async, [&] {
        std::string ignored;
        return waiting.Load(&ignored, end.get_token());
    });
    end.request_stop();
    ASSERT_EQ(load.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(load.get(), IPasswordVault::Result::Unavailable);
    EXPECT_EQ(waiting.Store("secret", end.get_token()), IPasswordVault::Result::Unavailable);
}
