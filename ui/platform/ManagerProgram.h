#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/MessageLoop.h"
#include "ui/UmbrixView.h"
#include "ui/UmbrixWindow.h"

// What the program qp715-manager does its own way on each toolkit (Qt, Win32). Kept apart from
// the window's behaviour, so that the Windows program's part sees no more than windows.h allows
// (its SYSTEMTIME and FILETIME are other types than the core's).
class IManagerToolkit {
  public:
    virtual ~IManagerToolkit() = default;

    // A line for whoever started the program: the help, the version, a failure.
    virtual void Tell(const std::string& text, bool error) = 0;
    // Once the options have been read: the toolkit's own start and the claim to be the session's
    // only copy. An exit status (told already) when the program is not to go on; 0 when another
    // copy runs and comes to the front.
    virtual std::optional<int> Start() = 0;
    // The window's view and tray icon, reporting to the loop; false (told) when they cannot be
    // made.
    virtual bool MakeWindow(CMessageLoop& loop) = 0;
    virtual IUmbrixView& View() = 0;
    virtual ITrayArea& Tray() = 0;
    // Hands the window's behaviour to the view, the tray and the toolkit's own notices (another
    // copy's start, a request to end the program); nullptr takes it back.
    virtual void Attach(IUmbrixWindow* window) = 0;
    // Runs the toolkit's loop until the window's life has ended; at once when it has already.
    // The exit status.
    virtual int Run() = 0;
    // Takes the view and the tray down, before the loop they report to.
    virtual void EndWindow() = 0;
};

// The program qp715-manager on the toolkit: the options (--help and --version need no window),
// the toolkit's start, the window's behaviour on the platform's services and its run. Taken down
// in reverse: the behaviour (which closes its modem object) before the services, those before
// the view, the tray and the loop they report to. The exit status: the run's; 2 for a bad
// argument (an unknown option, a profile name that is no plain name, a scenario that cannot be
// read); 1 when the program cannot start.
int RunManagerProgram(const std::vector<std::string>& arguments, IManagerToolkit& toolkit);
