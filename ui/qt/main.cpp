// qp715-manager: the connection manager's window and tray icon.

#include <QApplication>
#include <iostream>

#include "ui/ManagerOptions.h"
#include "ui/MyUmbrixDlg.h"
#include "ui/platform/PlatformServices.h"
#include "ui/qt/Icons.h"
#include "ui/qt/QtTrayArea.h"
#include "ui/qt/QtUmbrixView.h"
#include "ui/qt/SingleInstance.h"
#include "ui/qt/TermSignals.h"

int main(int argc, char** argv) {
    // The options first: --help and --version need no display.
    const ManagerParse parsed =
        ParseManagerOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::cerr << "qp715-manager: " << parsed.error << " (see qp715-manager --help)\n";
        return 2;
    }
    const ManagerOptions& options = *parsed.options;
    if (options.help) {
        std::cout << kManagerHelp;
        return 0;
    }
    if (options.version) {
        std::cout << "qp715-manager " QP715_VERSION "\n";
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("qp715-manager");
    QApplication::setWindowIcon(ProgramIcon());
    // The window hides itself into the tray; the program ends only with the window's life.
    QApplication::setQuitOnLastWindowClosed(false);
    // From here a termination request waits in a pipe until the window can take it.
    CTermSignals termSignals;

    CSingleInstance instance;
    switch (instance.Claim()) {
        case CSingleInstance::Role::Other:
            return 0;  // the running copy comes to the front
        case CSingleInstance::Role::Unknown:
            std::cerr << "qp715-manager: cannot tell whether another copy runs; starting anyway\n";
            break;
        case CSingleInstance::Role::NoFolder:
            std::cerr << "qp715-manager: no folder of this user's alone to make sure that only one "
                         "copy runs ("
                      << instance.Reason() << "); not starting\n";
            return 1;
        case CSingleInstance::Role::First:
            break;
    }

    // Built in the order they are needed and taken down in reverse: the window (which closes
    // its modem object) before the platform's services, those before the view and the loop
    // they report to.
    CMessageLoop loop;
    CQtUmbrixView view;
    view.AttachLoop(loop);
    CQtTrayArea tray;
    CPlatformServices services(options.profile);
    std::string error;
    const auto setUp = services.SetUp({options.simulate, options.scenario, {}}, loop, &error);
    if (setUp != CPlatformServices::SetUpResult::Ok) {
        std::cerr << "qp715-manager: " << error << "\n";
        return setUp == CPlatformServices::SetUpResult::BadScenario ? 2 : 1;
    }
    CMyUmbrixDlg dlg(view, tray, loop, services.Devices());
    view.SetWindow(&dlg);
    tray.SetWindow(&dlg);
    QObject::connect(&instance, &CSingleInstance::ActivateRequested, &view,
                     [&dlg] { dlg.OnActivateOtherInstance(); });
    QObject::connect(&view, &CQtUmbrixView::Ended, &app, &QApplication::quit, Qt::QueuedConnection);
    // Asked to end from outside: the window's close, which hangs up first.
    QObject::connect(&termSignals, &CTermSignals::Received, &view, [&dlg, &view] {
        if (!view.IsEnded()) {
            dlg.OnClose();
        }
    });

    dlg.OnInitDialog();  // shows the window
    int status = 0;
    // The window may have ended inside its start (a termination request during a box).
    if (!view.IsEnded()) {
        status = QApplication::exec();
    }
    view.SetWindow(nullptr);
    tray.SetWindow(nullptr);
    return status;
}
