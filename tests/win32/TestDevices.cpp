/*
 * Creates device instances in the Wine prefix's registry through SetupAPI, with their
 * descriptions, hardware ids, "PortName" values and modem interfaces, records their instance ids
 * for RemoveAll, and sends the device watch's window the WM_DEVICECHANGE notices the system would.
 * Add registers each device; AddUnterminated builds on Add; RemoveAll deletes everything recorded,
 * and the destructor calls it.
 */
#include "tests/win32/TestDevices.h"

#include <gtest/gtest.h>

#include "base/win32/WideText.h"
#include "modem/win32/DeviceWatch.h"

#include <windows.h>

#include <dbt.h>
#include <objbase.h>
#include <setupapi.h>

#include "modem/win32/DeviceInterfaces.h"

namespace {

// A text that is not a braced GUID fails the test with the text named.
GUID GuidOf(const char* text) {
    GUID guid{};
    EXPECT_EQ(::CLSIDFromString(Wide(text).c_str(), &guid), S_OK) << text;
    return guid;
}

void SetText(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property, const std::string& text,
             bool terminated = true) {
    // An empty text writes no property at all, so the device has none rather than an empty one.
    if (text.empty()) {
        return;
    }
    const std::wstring wide = Wide(text);
    // Counts the terminating zero unless told not to: "COM13" is stored as six wide characters, or
    // five when unterminated.
    const DWORD size = static_cast<DWORD>((wide.size() + (terminated ? 1 : 0)) * sizeof(wchar_t));
    EXPECT_TRUE(::SetupDiSetDeviceRegistryPropertyW(
        set, &device, property, reinterpret_cast<const BYTE*>(wide.c_str()), size))
        << text;
}

}  // namespace

void CTestDevices::Add(const TestDevice& device, const std::vector<std::string>& hardwareIds) {
    const GUID setupClass = GuidOf(device.setupClass);
    HDEVINFO set = ::SetupDiCreateDeviceInfoList(&setupClass, nullptr);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(::SetupDiCreateDeviceInfoW(set, Wide(device.instanceId).c_str(), &setupClass,
                                           nullptr, nullptr, 0, &info))
        << device.instanceId << " " << ::GetLastError();
    // Registering keeps the device in the registry after the list is destroyed; the id is recorded
    // only after that, so RemoveAll visits only registered devices.
    ASSERT_TRUE(::SetupDiRegisterDeviceInfo(set, &info, 0, nullptr, nullptr, nullptr));
    m_instances.push_back(device.instanceId);
    SetText(set, info, SPDRP_DEVICEDESC, device.description);
    SetText(set, info, SPDRP_FRIENDLYNAME, device.friendlyName);
    if (!hardwareIds.empty()) {
        // Each id ends in a zero, and the list in an empty one.
        std::wstring ids;
        for (const std::string& id : hardwareIds) {
            ids += Wide(id) + L'\0';
        }
        // A REG_MULTI_SZ list: {"A", "B"} becomes "A\0B\0\0".
        ids += L'\0';
        EXPECT_TRUE(::SetupDiSetDeviceRegistryPropertyW(
            set, &info, SPDRP_HARDWAREID, reinterpret_cast<const BYTE*>(ids.data()),
            static_cast<DWORD>(ids.size() * sizeof(wchar_t))));
    }
    if (!device.portName.empty()) {
        // The device's hardware key (DIREG_DEV), where the port's "PortName" value is kept.
        HKEY key =
            ::SetupDiCreateDevRegKeyW(set, &info, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
        ASSERT_NE(key, INVALID_HANDLE_VALUE);
        const std::wstring port = Wide(device.portName);
        ::RegSetValueExW(key, L"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(port.c_str()),
                         static_cast<DWORD>((port.size() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(key);
    }
    // Makes the device a member of the modem interface class, the class the device watch's notices
    // name.
    if (device.modemInterface) {
        EXPECT_TRUE(
            ::SetupDiCreateDeviceInterfaceW(set, &info, &kModemInterface, nullptr, 0, nullptr));
    }
    ::SetupDiDestroyDeviceInfoList(set);
}

void CTestDevices::AddUnterminated(const std::string& instanceId, const char* setupClass,
                                   const std::string& description, const std::string& portName) {
    // Made without a description first, then reopened by its instance id so the description can be
    // written without its terminating zero.
    Add({instanceId, setupClass, "", "", portName, false});
    const GUID guid = GuidOf(setupClass);
    HDEVINFO set = ::SetupDiCreateDeviceInfoList(&guid, nullptr);
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(::SetupDiOpenDeviceInfoW(set, Wide(instanceId).c_str(), nullptr, 0, &info));
    SetText(set, info, SPDRP_DEVICEDESC, description, false);
    ::SetupDiDestroyDeviceInfoList(set);
}

void CTestDevices::RemoveAll() {
    for (const std::string& id : m_instances) {
        // A list with no class filter, so an instance of any setup class can be opened; one
        // already gone is skipped.
        HDEVINFO set = ::SetupDiCreateDeviceInfoList(nullptr, nullptr);
        SP_DEVINFO_DATA info{};
        info.cbSize = sizeof info;
        if (::SetupDiOpenDeviceInfoW(set, Wide(id).c_str(), nullptr, 0, &info)) {
            EXPECT_TRUE(::SetupDiRemoveDevice(set, &info)) << id << " " << ::GetLastError();
        }
        ::SetupDiDestroyDeviceInfoList(set);
    }
    // Cleared so that the destructor's call after an explicit RemoveAll removes nothing twice.
    m_instances.clear();
}

void CTestDevices::Announce(bool arrival) {
    void* watch = WatchWindow();
    ASSERT_NE(watch, nullptr);
    AnnounceTo(watch, arrival);
}

void* CTestDevices::WatchWindow() {
    // Message-only windows are found only under HWND_MESSAGE, here by the watch's window class.
    return ::FindWindowExW(HWND_MESSAGE, nullptr, CWin32DeviceWatch::kWindowClass, nullptr);
}

// SendMessageW waits for the window procedure, so the notice on this stack lives through its
// handling; it names only the interface class, no device or port.
void CTestDevices::AnnounceTo(void* window, bool arrival) {
    DEV_BROADCAST_DEVICEINTERFACE_W notice{};
    notice.dbcc_size = sizeof notice;
    notice.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    notice.dbcc_classguid = kModemInterface;
    ::SendMessageW(static_cast<HWND>(window), WM_DEVICECHANGE,
                   arrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                   reinterpret_cast<LPARAM>(&notice));
}
