/*
 * Answers whether RAS knows a modem by the given name, converting it to UTF-16 and scanning RAS's
 * device list.
 */
#include "dialup/ras/RasDevices.h"

#include <windows.h>

#include <ras.h>

#include <cwchar>
#include <vector>

#include "base/win32/WideText.h"
#include "dialup/ras/RasList.h"

namespace rascalls {

bool HasModem(const std::string& deviceName) {
    const std::wstring name = Wide(deviceName);
    const auto devices = RasList<RASDEVINFOW>(::RasEnumDevicesW);
    // A refused enumeration yields an empty list, so the answer is then false.
    for (const RASDEVINFOW& device : devices.value_or(std::vector<RASDEVINFOW>{})) {
        if (std::wcscmp(device.szDeviceType, RASDT_Modem) == 0 &&
            std::wcsncmp(device.szDeviceName, name.c_str(), RAS_MaxDeviceName + 1) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace rascalls
