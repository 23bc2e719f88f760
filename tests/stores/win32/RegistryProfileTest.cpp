/*
 * Tests the registry-backed profile. Values written through IProfile must land under
 * HKEY_CURRENT_USER as UTF-16 REG_SZ text with its terminating zero and as REG_DWORD numbers, and
 * values of another type or size must read as the caller's fallback. The password tests go through
 * SaveStoredPassword and LoadStoredPassword. They wait until the PWD value turns REG_BINARY, check
 * that neither text form of the password appears in it, and read it back through a fresh
 * CDpapiVault. Each test works on its own CTestProfile, and the helpers reach the section keys
 * directly to inspect or plant raw values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "stores/AppProfile.h"
#include "stores/Settings.h"
#include "stores/UserNotices.h"
#include "stores/win32/RegistryKey.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestProfile.h"

#include <wincrypt.h>

namespace {

// The section's key as the program leaves it, read and written behind the profile's back.
CRegistryKey SectionKey(const CTestProfile& profile, const std::string& section) {
    return CRegistryKey(HKEY_CURRENT_USER, SettingsKeyPath(profile.Name(), section), true);
}

DWORD StoredType(const CTestProfile& profile) {
    // Gives REG_NONE while no PWD value exists, so a wait for REG_BINARY keeps polling until the
    // save lands.
    const auto stored = SectionKey(profile, kSectionApn).Read(L"PWD");
    return stored ? stored->type : REG_NONE;
}

std::vector<std::uint8_t> Utf16Bytes(const std::wstring& text) {
    // Copies the wchar_t units as they lie in memory, with no terminating zero added: L"ab" gives
    // 4 bytes, and std::wstring(L"ab", 3) gives 6 bytes that include the zero.
    std::vector<std::uint8_t> bytes(text.size() * sizeof(wchar_t));
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

}  // namespace

TEST(RegistryProfile, ValuesLiveUnderTheProgramsKeyAsStringsAndNumbersInUtf16) {
    CTestProfile test;
    IProfile& profile = test.Profile();
    EXPECT_EQ(profile.GetProfileString(kSectionApn, kValueApn, "none"), "none");
    EXPECT_EQ(profile.GetProfileInt(kSectionApn, kValuePass, 7), 7u);
    // The UTF-8 bytes of é and € must come back as the same UTF-8 after being stored as UTF-16.
    const std::string apn = "internet.t\xC3\xA9l\xC3\xA9phone \xE2\x82\xAC";  // é, €
    EXPECT_TRUE(profile.WriteProfileString(kSectionApn, kValueApn, apn));
    EXPECT_TRUE(profile.WriteProfileInt(kSectionApn, kValuePass, 1));
    EXPECT_TRUE(profile.WriteProfileString(kSectionConfig, kValueAutoConnect, "YES"));

    // The path is spelled out here rather than taken from SettingsKeyPath, so the test checks the
    // layout itself: Software, the program's key, the profile name, then the section.
    const auto path = L"Software\\Tolvane QP-715 Manager\\" +
                      std::wstring(test.Name().begin(), test.Name().end()) + L"\\APN";
    const CRegistryKey key(HKEY_CURRENT_USER, path, false);
    ASSERT_TRUE(key.Valid());
    const auto stored = key.Read(L"APN");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, static_cast<DWORD>(REG_SZ));
    const std::wstring expected = L"internet.t\u00E9l\u00E9phone \u20AC";
    auto withZero = Utf16Bytes(expected);
    // REG_SZ data carries its terminating zero, which is two zero bytes after the UTF-16 text.
    withZero.insert(withZero.end(), {0, 0});
    EXPECT_EQ(stored->bytes, withZero);
    const auto pass = key.Read(L"PASS");
    ASSERT_TRUE(pass);
    EXPECT_EQ(pass->type, static_cast<DWORD>(REG_DWORD));
    // A REG_DWORD is stored little-endian, so 1 is the bytes 1, 0, 0, 0.
    EXPECT_EQ(pass->bytes, (std::vector<std::uint8_t>{1, 0, 0, 0}));

    EXPECT_EQ(profile.GetProfileString(kSectionApn, kValueApn), apn);
    EXPECT_EQ(profile.GetProfileInt(kSectionApn, kValuePass), 1u);
    // A new CRegistryProfile on the same name still reads the value, which shows it reached the
    // registry.
    EXPECT_EQ(CRegistryProfile(test.Name()).GetProfileString(kSectionConfig, kValueAutoConnect, ""),
              "YES");
}

TEST(RegistryProfile, ValuesOfAnotherTypeOrSizeReadAsMissing) {
    struct Case {
        const char* what;
        DWORD type;
        std::vector<std::uint8_t> bytes;
        const char* text;  // what the string reads as ("-" for the fallback)
        unsigned number;   // what the number reads as (99: the fallback)
    };
    // Strings are read only from REG_SZ, and numbers only from a four-byte REG_DWORD. For example,
    // a, 0, b drops the odd trailing byte and reads "a", while a two-byte REG_DWORD reads as the
    // fallback 99.
    const Case cases[] = {
        {"a string", REG_SZ, Utf16Bytes(std::wstring(L"ab", 3)), "ab", 99},
        {"a string without its zero", REG_SZ, Utf16Bytes(L"abc"), "abc", 99},
        {"a string with an odd byte", REG_SZ, {'a', 0, 'b'}, "a", 99},
        {"an empty string value", REG_SZ, {}, "", 99},
        {"a number", REG_DWORD, {5, 0, 0, 0}, "-", 5},
        {"a number of two bytes", REG_DWORD, {5, 0}, "-", 99},
        {"a 64-bit number", REG_QWORD, {5, 0, 0, 0, 0, 0, 0, 0}, "-", 99},
        {"binary bytes", REG_BINARY, {1, 0, 0, 0}, "-", 99},
        {"an expandable string", REG_EXPAND_SZ, Utf16Bytes(std::wstring(L"%X%", 4)), "-", 99},
        {"a list of strings", REG_MULTI_SZ, Utf16Bytes(std::wstring(L"a\0b\0", 5)), "-", 99},
    };
    CTestProfile test;
    CRegistryKey key = SectionKey(test, kSectionApn);
    for (const Case& c : cases) {
        // Every case overwrites the same CCID value, so each read sees only that case's type and
        // bytes.
        ASSERT_TRUE(key.Write(L"CCID", c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size())))
            << c.what;
        EXPECT_EQ(test.Profile().GetProfileString(kSectionApn, kValueCcid, "-"), c.text) << c.what;
        EXPECT_EQ(test.Profile().GetProfileInt(kSectionApn, kValueCcid, 99), c.number) << c.what;
    }
}

TEST(RegistryProfile, ThePasswordIsStoredProtectedAndReadBack) {
    std::vector<UserNotice> notices;
    SetUserNoticeListener([&](UserNotice notice) { notices.push_back(notice); });
    CTestProfile test;
    const std::string password = "s\xC3\xA9same \xF0\x9F\x94\x91 123";  // é and a key symbol
    SaveStoredPassword(password);
    // The test polls here instead of reading at once, which allows the protected value to appear
    // after SaveStoredPassword returns.
    ASSERT_TRUE(Eventually([&] { return StoredType(test) == REG_BINARY; }));
    const auto stored = SectionKey(test, kSectionApn).Read(L"PWD");
    ASSERT_TRUE(stored);
    // Neither the UTF-16 nor the UTF-8 text of the password is in the stored block.
    const auto clear16 = Utf16Bytes(L"s\u00E9same \U0001F511 123");
    EXPECT_EQ(
        std::search(stored->bytes.begin(), stored->bytes.end(), clear16.begin(), clear16.end()),
        stored->bytes.end());
    EXPECT_EQ(
        std::search(stored->bytes.begin(), stored->bytes.end(), password.begin(), password.end()),
        stored->bytes.end());
    EXPECT_EQ(LoadStoredPassword(), password);
    // Another run of the program reads it the same.
    CRegistryProfile profile(test.Name());
    CDpapiVault vault(test.Name());
    std::string again;
    // The second argument is passed empty, and the load must still succeed with the password saved
    // above.
    EXPECT_EQ(vault.Load(&again, {}), IPasswordVault::Result::Ok);
    EXPECT_EQ(again, password);
    // A save and load that succeed must raise no user notice.
    EXPECT_TRUE(notices.empty());
    SetUserNoticeListener(nullptr);
}

TEST(RegistryProfile, AClearPasswordOfAnOlderVersionIsReadAndReplacedByTheProtectedOne) {
    CTestProfile test;
    ASSERT_TRUE(test.Profile().WriteProfileString(kSectionApn, kValuePassword, "old-clear"));
    EXPECT_EQ(LoadStoredPassword(), "old-clear");
    // After the protected save, the old clear value must be gone, so reading it falls back to
    // "gone".
    SaveStoredPassword("new-secret");
    EXPECT_TRUE(Eventually([&] { return StoredType(test) == REG_BINARY; }));
    EXPECT_EQ(LoadStoredPassword(), "new-secret");
    EXPECT_EQ(test.Profile().GetProfileString(kSectionApn, kValuePassword, "gone"), "gone");
}

TEST(RegistryProfile, APasswordThatCannotBeUnprotectedReadsAsEmpty) {
    // Made elsewhere: protected with a secret this user's program does not know (as one made by
    // another user or machine is), damaged, or of another type.
    std::wstring text = L"theirs";
    DATA_BLOB in{static_cast<DWORD>(text.size() * sizeof(wchar_t)),
                 reinterpret_cast<BYTE*>(text.data())};
    std::string entropy = "another user";
    DATA_BLOB salt{static_cast<DWORD>(entropy.size()), reinterpret_cast<BYTE*>(entropy.data())};
    DATA_BLOB theirs{};
    // Extra entropy is passed here, and DPAPI refuses to unprotect a blob without that same
    // entropy. CRYPTPROTECT_UI_FORBIDDEN keeps the call from prompting.
    ASSERT_TRUE(CryptProtectData(&in, nullptr, &salt, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                                 &theirs));
    const std::vector<std::uint8_t> foreign(theirs.pbData, theirs.pbData + theirs.cbData);
    // DPAPI's output buffer is freed with LocalFree, so its bytes are copied out first.
    LocalFree(theirs.pbData);
    struct Case {
        const char* what;
        DWORD type;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"protected for someone else", REG_BINARY, foreign},
        {"damaged", REG_BINARY, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"empty", REG_BINARY, {}},
        {"a number", REG_DWORD, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Stored before the program starts and reads it.
        const std::string name = TestScopedName("qp715-foreign") + "-" + c.what;
        ASSERT_TRUE(CRegistryKey(HKEY_CURRENT_USER, SettingsKeyPath(name, kSectionApn), true)
                        .Write(L"PWD", c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size())));
        CDpapiVault vault(name);
        std::string password = "unchanged";
        EXPECT_EQ(vault.Load(&password, {}), IPasswordVault::Result::NotFound) << c.what;
        CRegistryProfile profile(name);
        InstallAppProfile(&profile, &vault);
        EXPECT_EQ(LoadStoredPassword(), std::nullopt) << c.what;  // searched for again
        // Clears the installed profile and vault before this iteration's objects go out of scope.
        InstallAppProfile(nullptr, nullptr);
    }
}
