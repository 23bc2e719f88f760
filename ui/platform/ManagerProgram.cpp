/*
 * Reads the manager's options and answers a bad argument, --help or --version without starting the
 * toolkit. Otherwise it starts the toolkit, makes the window on a message loop that outlives
 * everything else, and runs the window's behaviour on the platform's services. EndWindow runs only
 * after RunWindow has returned, so the dialog and the services have left scope by then.
 */
#include "ui/platform/ManagerProgram.h"

#include "ui/ManagerOptions.h"
#include "ui/MyUmbrixDlg.h"
#include "ui/platform/PlatformServices.h"

namespace {

// The window's behaviour on the platform's services, from its start to the end of its life.
int RunWindow(const ManagerOptions& options, CMessageLoop& loop, IManagerToolkit& toolkit) {
    CPlatformServices services(options.profile);
    std::string error;
    const auto setUp = services.SetUp({options.simulate, options.scenario, {}}, loop, &error);
    if (setUp != CPlatformServices::SetUpResult::Ok) {
        toolkit.Tell("qp715-manager: " + error + "\n", true);
        return CPlatformServices::ExitStatus(setUp);
    }
    CMyUmbrixDlg dlg(toolkit.View(), toolkit.Tray(), loop, services.Devices());
    // Attached before OnInitDialog shows the window and detached after Run, while dlg and services
    // are still in scope.
    toolkit.Attach(&dlg);
    dlg.OnInitDialog();  // shows the window
    const int status = toolkit.Run();
    toolkit.Attach(nullptr);
    return status;
}

}  // namespace

int RunManagerProgram(const std::vector<std::string>& arguments, IManagerToolkit& toolkit) {
    const ManagerParse parsed = ParseManagerOptions(arguments);
    if (!parsed.options) {
        toolkit.Tell("qp715-manager: " + parsed.error + " (see qp715-manager --help)\n", true);
        return 2;
    }
    const ManagerOptions& options = *parsed.options;
    if (options.help) {
        toolkit.Tell(kManagerHelp, false);
        return 0;
    }
    if (options.version) {
        toolkit.Tell("qp715-manager " QP715_VERSION "\n", false);
        return 0;
    }
    // Start may end the program before any loop or window exists, with 0 when another copy was
    // brought to the front.
    if (const auto status = toolkit.Start()) {
        return *status;
    }
    CMessageLoop loop;
    if (!toolkit.MakeWindow(loop)) {
        return 1;
    }
    const int status = RunWindow(options, loop, toolkit);
    toolkit.EndWindow();
    return status;
}
