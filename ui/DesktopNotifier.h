#pragma once

#include <string>

// Desktop notifications: a short message that the desktop shows for a while, whether the window
// is in view or not (the freedesktop notification service on Linux, the notification icon's
// balloon on Windows). Each message is sent once: a desktop without the service shows nothing,
// and nothing waits for it or tries again.
class IDesktopNotifier {
  public:
    virtual ~IDesktopNotifier() = default;
    virtual void Notify(const std::string& summary, const std::string& body) = 0;
};
