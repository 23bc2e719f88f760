#pragma once

#include <functional>
#include <string>

#include "ui/ManagerOptions.h"
#include "ui/MessageLoop.h"
#include "ui/UmbrixView.h"
#include "ui/UmbrixWindow.h"

// The program's window on the machine, kept apart from windows.h (whose SYSTEMTIME and
// FILETIME are other types than the core's): sets up the platform's services for the options,
// makes the window's behaviour on the view and the tray, hands it to attach, starts it and runs
// the view's loop (run) until the window's life ends; then attach gets nullptr, and the
// behaviour and the services are taken down in that order. The exit status: run's, or 1 (2 for
// a scenario that cannot be read) with one line in *error when the services cannot be set up.
int RunManager(const ManagerOptions& options, CMessageLoop& loop, IUmbrixView& view,
               ITrayArea& tray, const std::function<void(IUmbrixWindow*)>& attach,
               const std::function<int()>& run, std::string* error);
