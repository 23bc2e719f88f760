#pragma once

#include <string>

// RAS's devices, with plain types as in RasCalls.h: the device a phone-book entry names must be
// one of them, by the exact name RAS knows it by.
namespace rascalls {

// Whether RasEnumDevicesW lists a modem of this name.
bool HasModem(const std::string& deviceName);

}  // namespace rascalls
