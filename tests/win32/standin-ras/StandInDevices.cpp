// The stand-in's list of RAS's devices (see StandInRas.cpp): the modem-class devices of the
// prefix, made with SetupAPI as a modem's driver installs them (tests/win32/TestDevices.h),
// named by their friendly names as RAS names a modem. It keeps RasEnumDevicesW's contract: the
// first record's size must be the one Windows knows, and a buffer too small for the list is
// refused with the size it needs.

#include <windows.h>

#include <ras.h>
#include <raserror.h>
#include <setupapi.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "modem/win32/DeviceInterfaces.h"

namespace {

std::vector<std::wstring> ModemNames() {
    std::vector<std::wstring> names;
    HDEVINFO set = ::SetupDiGetClassDevsW(&kModemInterface, nullptr, nullptr,
                                          DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) {
        return names;
    }
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; ::SetupDiEnumDeviceInfo(set, index, &device); ++index) {
        WCHAR name[RAS_MaxDeviceName + 1] = {};
        if (::SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_FRIENDLYNAME, nullptr,
                                                reinterpret_cast<BYTE*>(name), sizeof name - 2,
                                                nullptr)) {
            names.emplace_back(name);
        }
    }
    ::SetupDiDestroyDeviceInfoList(set);
    return names;
}

}  // namespace

extern "C" DWORD WINAPI RasEnumDevicesW(LPRASDEVINFOW devices, LPDWORD size, LPDWORD count) {
    if (size == nullptr || count == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (devices != nullptr && devices->dwSize != sizeof(RASDEVINFOW)) {
        return ERROR_INVALID_SIZE;
    }
    const std::vector<std::wstring> names = ModemNames();
    const DWORD needed = static_cast<DWORD>(names.size() * sizeof(RASDEVINFOW));
    *count = static_cast<DWORD>(names.size());
    if (devices == nullptr || *size < needed) {
        *size = needed;
        return ERROR_BUFFER_TOO_SMALL;
    }
    *size = needed;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::memset(&devices[i], 0, sizeof devices[i]);
        devices[i].dwSize = sizeof(RASDEVINFOW);
        std::wcscpy(devices[i].szDeviceType, RASDT_Modem);
        std::wcsncpy(devices[i].szDeviceName, names[i].c_str(), RAS_MaxDeviceName);
    }
    return 0;
}
