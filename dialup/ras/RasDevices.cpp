#include "dialup/ras/RasDevices.h"

#include <windows.h>

#include <ras.h>
#include <raserror.h>

#include <cwchar>
#include <vector>

#include "base/win32/WideText.h"

namespace rascalls {

bool HasModem(const std::string& deviceName) {
    const std::wstring name = Wide(deviceName);
    std::vector<RASDEVINFOW> devices(1);
    // A device that comes between the two calls makes the list longer: asked again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        devices.front().dwSize = sizeof(RASDEVINFOW);
        DWORD size = static_cast<DWORD>(devices.size() * sizeof(RASDEVINFOW));
        DWORD count = 0;
        const DWORD result = ::RasEnumDevicesW(devices.data(), &size, &count);
        if (result == ERROR_BUFFER_TOO_SMALL) {
            devices.clear();
            devices.resize(size / sizeof(RASDEVINFOW) + 1);
            continue;
        }
        if (result != 0) {
            return false;
        }
        for (DWORD i = 0; i < count && i < devices.size(); ++i) {
            const RASDEVINFOW& device = devices[i];
            if (std::wcscmp(device.szDeviceType, RASDT_Modem) == 0 &&
                std::wcsncmp(device.szDeviceName, name.c_str(), RAS_MaxDeviceName + 1) == 0) {
                return true;
            }
        }
        return false;
    }
    return false;
}

}  // namespace rascalls
