#pragma once

#include <optional>
#include <string>

// Whether the program starts with the user's desktop session, waiting for the modem in the
// background (--background): an XDG autostart entry on Linux, a Run value on Windows. One entry
// per user; it starts the settings profile that turned it on.
class IDesktopStart {
  public:
    virtual ~IDesktopStart() = default;
    // The entry is there and the desktop has not been told to pass it by.
    virtual bool IsOn() = 0;
    // Writes or removes the entry; one line for the user when that cannot be done.
    virtual std::optional<std::string> Set(bool on) = 0;
};
