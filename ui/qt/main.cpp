// qp715-manager: the connection manager's window and tray icon.

#include <QApplication>
#include <iostream>
#include <memory>

#include "ui/platform/ManagerProgram.h"
#include "ui/qt/Icons.h"
#include "ui/qt/QtTrayArea.h"
#include "ui/qt/QtUmbrixView.h"
#include "ui/qt/SingleInstance.h"
#include "ui/qt/TermSignals.h"

namespace {

// The program's Qt part: the application, the termination signals, the single-instance guard,
// the view and the tray icon.
class CQtToolkit : public IManagerToolkit {
  public:
    CQtToolkit(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

    void Tell(const std::string& text, bool error) override {
        (error ? std::cerr : std::cout) << text;
    }

    std::optional<int> Start() override {
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
        QApplication::setApplicationName("qp715-manager");
        QApplication::setWindowIcon(ProgramIcon());
        // The window hides itself into the tray; the program ends only with the window's life.
        QApplication::setQuitOnLastWindowClosed(false);
        // From here a termination request waits in a pipe until the window can take it.
        m_termSignals = std::make_unique<CTermSignals>();
        m_instance = std::make_unique<CSingleInstance>();
        switch (m_instance->Claim()) {
            case CSingleInstance::Role::Other:
                return 0;  // the running copy comes to the front
            case CSingleInstance::Role::Unknown:
                Tell("qp715-manager: cannot tell whether another copy runs; starting anyway\n",
                     true);
                break;
            case CSingleInstance::Role::NoFolder:
                Tell(
                    "qp715-manager: no folder of this user's alone to make sure that only one copy "
                    "runs (" +
                        m_instance->Reason() + "); not starting\n",
                    true);
                return 1;
            case CSingleInstance::Role::First:
                break;
        }
        return std::nullopt;
    }

    bool MakeWindow(CMessageLoop& loop) override {
        m_view = std::make_unique<CQtUmbrixView>();
        m_view->AttachLoop(loop);
        m_tray = std::make_unique<CQtTrayArea>();
        QObject::connect(m_instance.get(), &CSingleInstance::ActivateRequested, m_view.get(),
                         [this] {
                             if (m_window) {
                                 m_window->OnActivateOtherInstance();
                             }
                         });
        QObject::connect(m_view.get(), &CQtUmbrixView::Ended, m_app.get(), &QApplication::quit,
                         Qt::QueuedConnection);
        // Asked to end from outside: the window's close, which hangs up first.
        QObject::connect(m_termSignals.get(), &CTermSignals::Received, m_view.get(), [this] {
            if (m_window && !m_view->IsEnded()) {
                m_window->OnClose();
            }
        });
        return true;
    }
    IUmbrixView& View() override { return *m_view; }
    ITrayArea& Tray() override { return *m_tray; }

    void Attach(IUmbrixWindow* window) override {
        m_window = window;
        m_view->SetWindow(window);
        m_tray->SetWindow(window);
    }

    int Run() override {
        // The window may have ended inside its start (a termination request during a box).
        return m_view->IsEnded() ? 0 : QApplication::exec();
    }

    void EndWindow() override {
        m_tray.reset();
        m_view.reset();
    }

  private:
    int& m_argc;
    char** m_argv;
    std::unique_ptr<QApplication> m_app;
    std::unique_ptr<CTermSignals> m_termSignals;
    std::unique_ptr<CSingleInstance> m_instance;
    std::unique_ptr<CQtUmbrixView> m_view;
    std::unique_ptr<CQtTrayArea> m_tray;
    IUmbrixWindow* m_window = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    CQtToolkit toolkit(argc, argv);
    return RunManagerProgram(std::vector<std::string>(argv + 1, argv + argc), toolkit);
}
