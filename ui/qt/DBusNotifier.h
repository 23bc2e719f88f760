#pragma once

#include "ui/DesktopNotifier.h"

// Desktop notifications on Linux: the freedesktop notification service's Notify, called on the
// session bus through Qt D-Bus, which the program has already (libnotify would add GLib's main
// loop and a blocking call on the window's thread). The call is sent without waiting for its
// answer: without a service on the bus the answer is an error that nobody waits for, and nothing
// is sent again.
class CDBusNotifier : public IDesktopNotifier {
  public:
    void Notify(const std::string& summary, const std::string& body) override;
};
