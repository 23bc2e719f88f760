/*
 * Sets up the services, then makes, attaches and runs the dialog, detaching it before it and the
 * services end.
 */
#include "ui/win32/ManagerProgram.h"

#include "ui/MyUmbrixDlg.h"
#include "ui/platform/PlatformServices.h"

int RunManager(const ManagerOptions& options, CMessageLoop& loop, IUmbrixView& view,
               ITrayArea& tray, const std::function<void(IUmbrixWindow*)>& attach,
               const std::function<int()>& run, std::string* error) {
    // Declared before dlg, which is made on its Devices(), so locals ending in reverse order take
    // the dialog down first.
    CPlatformServices services(options.profile);
    const auto setUp = services.SetUp({options.simulate, options.scenario, {}}, loop, error);
    if (setUp != CPlatformServices::SetUpResult::Ok) {
        // The window is never made then.
        return setUp == CPlatformServices::SetUpResult::BadScenario ? 2 : 1;
    }
    CMyUmbrixDlg dlg(view, tray, loop, services.Devices());
    attach(&dlg);
    dlg.OnInitDialog();  // shows the window
    const int status = run();
    // Detached while dlg still lives; dlg ends at the return.
    attach(nullptr);
    return status;
}
