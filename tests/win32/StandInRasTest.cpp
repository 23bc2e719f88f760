// The stand-in rasapi32.dll itself: it refuses what RAS refuses, so that a wrong use by the
// program fails a test instead of passing here and failing on Windows.

#include <gtest/gtest.h>

#include <windows.h>

#include <ras.h>
#include <raserror.h>

#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "tests/win32/TestDevices.h"

namespace {

// A complete phone entry in these headers' record.
RASENTRYW PhoneEntry() {
    // Zeroed first, so every field not set below is zero; each refusal case changes one field of
    // this complete entry.
    RASENTRYW entry{};
    entry.dwSize = sizeof entry;
    entry.dwType = RASET_Phone;
    entry.dwFramingProtocol = RASFP_Ppp;
    std::wcscpy(entry.szLocalPhoneNumber, L"*99#");
    std::wcscpy(entry.szDeviceType, RASDT_Modem);
    std::wcscpy(entry.szDeviceName, L"Stand-in test modem");
    return entry;
}

// The buffer size passed is the record's own dwSize, so a case that changes dwSize changes the
// size RAS is told as well.
DWORD SetEntry(RASENTRYW entry, const wchar_t* name = L"Stand-in test") {
    return ::RasSetEntryPropertiesW(nullptr, name, &entry, entry.dwSize, nullptr, 0);
}

}  // namespace

TEST(StandInRas, RefusesWhatRasRefuses) {
    struct Case {
        const char* what;
        std::function<DWORD()> call;
        DWORD expected;
    };
    // Builds dial parameters with a chosen dwSize and entry name; the unary + turns the
    // captureless lambda into a plain function pointer so it can be cast to LPVOID as the
    // notifier.
    const auto dial = [](DWORD size, const wchar_t* entry) {
        RASDIALPARAMSW params{};
        params.dwSize = size;
        std::wcscpy(params.szEntryName, entry);
        HRASCONN connection = nullptr;
        return ::RasDialW(nullptr, nullptr, &params, 0,
                          reinterpret_cast<LPVOID>(+[](UINT, RASCONNSTATE, DWORD) {}), &connection);
    };
    const Case cases[] = {
        {"a complete phone entry", [] { return SetEntry(PhoneEntry()); }, 0},
        {"an entry in a size no Windows knows",
         [] {
             RASENTRYW entry = PhoneEntry();
             entry.dwSize = 5000;
             return SetEntry(entry);
         },
         ERROR_INVALID_SIZE},
        {"an entry without its type",
         [] {
             RASENTRYW entry = PhoneEntry();
             entry.dwType = 0;
             return SetEntry(entry);
         },
         ERROR_INVALID_PARAMETER},
        {"a Windows NT 4 entry, which has no type",
         [] {
             // Type 0 with the size 3496 is accepted while type 0 at full size is refused, so the
             // type is checked only in records that carry one.
             RASENTRYW entry = PhoneEntry();
             entry.dwSize = 3496;
             entry.dwType = 0;
             return SetEntry(entry);
         },
         0},
        {"a phone entry without its device",
         [] {
             // An empty device name on a phone entry is refused even though every other field is
             // complete.
             RASENTRYW entry = PhoneEntry();
             entry.szDeviceName[0] = L'\0';
             return SetEntry(entry);
         },
         ERROR_INVALID_PARAMETER},
        {"a name RAS takes for no entry", [] { return SetEntry(PhoneEntry(), L"a/b"); },
         ERROR_INVALID_NAME},
        {"dial parameters in a size no Windows knows", [&] { return dial(2100, L"Stand-in test"); },
         ERROR_INVALID_SIZE},
        {"a dial of an entry that does not exist", [&] { return dial(2108, L"No such entry"); },
         ERROR_CANNOT_FIND_PHONEBOOK_ENTRY},
        {"a dial through a device the machine does not have",
         [&] { return dial(2108, L"Stand-in test"); }, ERROR_DEVICE_DOES_NOT_EXIST},
        {"a status record in a size no Windows knows",
         [] {
             RASCONNSTATUSW status{};
             status.dwSize = 560;
             // Handle 0x100 is no connection; this case and the next differ only in dwSize, so the
             // size is checked before the handle.
             return ::RasGetConnectStatusW(reinterpret_cast<HRASCONN>(0x100), &status);
         },
         ERROR_INVALID_SIZE},
        {"the status of no connection",
         [] {
             RASCONNSTATUSW status{};
             status.dwSize = sizeof status;
             return ::RasGetConnectStatusW(reinterpret_cast<HRASCONN>(0x100), &status);
         },
         ERROR_INVALID_HANDLE},
        {"statistics in a size no Windows knows",
         [] {
             RAS_STATS statistics{};
             statistics.dwSize = 64;
             return ::RasGetConnectionStatistics(reinterpret_cast<HRASCONN>(0x100), &statistics);
         },
         ERROR_INVALID_SIZE},
        {"a connection list in a size no Windows knows",
         [] {
             // Only the first element's dwSize says the record size; the byte count covers both
             // elements.
             RASCONNW connections[2]{};
             connections[0].dwSize = 1000;
             DWORD size = sizeof connections;
             DWORD count = 0;
             return ::RasEnumConnectionsW(connections, &size, &count);
         },
         ERROR_INVALID_SIZE},
        {"a device list in a size no Windows knows",
         [] {
             RASDEVINFOW devices[2]{};
             devices[0].dwSize = 300;
             DWORD size = sizeof devices;
             DWORD count = 0;
             return ::RasEnumDevicesW(devices, &size, &count);
         },
         ERROR_INVALID_SIZE},
        {"a text for a code that is not RAS's",
         [] {
             WCHAR text[256];
             return ::RasGetErrorStringW(ERROR_INVALID_PARAMETER, text, 256);
         },
         ERROR_INVALID_PARAMETER},
    };
    // EXPECT rather than ASSERT, so every case runs and each failure is named by its what.
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.expected) << c.what;
    }
}

// RAS's devices are the machine's modems, named as their drivers name them; an entry reads back
// in the record size its caller knows.
TEST(StandInRas, ListsTheModemsOfTheMachineAndKeepsItsEntries) {
    CTestDevices devices;
    devices.Add({"USB\\VID_1E2D&PID_00D0&MI_00\\LIST&0", kModemClass, "Cinterion ELS62 USB Modem",
                 "Stand-in test modem", "COM30", true});
    // Asks with room for one record; if more devices are listed, the first call reports the count
    // needed and size in bytes, and the vector grows before the second call.
    std::vector<RASDEVINFOW> listed(1);
    listed[0].dwSize = sizeof(RASDEVINFOW);
    DWORD size = sizeof(RASDEVINFOW);
    DWORD count = 0;
    DWORD result = ::RasEnumDevicesW(listed.data(), &size, &count);
    if (result == ERROR_BUFFER_TOO_SMALL) {
        listed.resize(count);
        // Set again because the first call may have written into the record.
        listed[0].dwSize = sizeof(RASDEVINFOW);
        result = ::RasEnumDevicesW(listed.data(), &size, &count);
    }
    ASSERT_EQ(result, 0u);
    // Exactly one: the modem added above, with no other modem device in the prefix.
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(listed[0].szDeviceType, L"modem");
    EXPECT_STREQ(listed[0].szDeviceName, L"Stand-in test modem");

    ASSERT_EQ(SetEntry(PhoneEntry()), 0u);
    RASENTRYW older{};
    older.dwSize = 4048;       // Windows 2000's record
    older.dwfOptions2 = 0x55;  // beyond it
    size = sizeof older;
    ASSERT_EQ(::RasGetEntryPropertiesW(nullptr, L"Stand-in test", &older, &size, nullptr, nullptr),
              0u);
    EXPECT_EQ(older.dwSize, 4048u);
    EXPECT_EQ(older.dwType, static_cast<DWORD>(RASET_Phone));
    EXPECT_STREQ(older.szLocalPhoneNumber, L"*99#");
    // dwfOptions2 lies past the 4048-byte record, so its 0x55 surviving shows nothing was written
    // past dwSize.
    EXPECT_EQ(older.dwfOptions2, 0x55u);  // not written beyond the record
}
