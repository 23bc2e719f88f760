// screenshot-tour: draws the user guide's pictures from the window itself on the module
// simulator (scripts/screenshots runs it under Xvfb). It wires the window as qp715-manager does
// and drives it as a user would: controls by their ids, menus by their commands, dialogs by
// their object names. Each picture is taken once the window has reached the state it shows,
// never after a fixed time and never by screen position or text, so that the tour still holds
// when texts and sizes change.
//   screenshot-tour OUTPUT-FOLDER

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QTemporaryDir>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "tests/gui/GuiWait.h"
#include "ui/ControlIds.h"
#include "ui/MyUmbrixDlg.h"
#include "ui/platform/PlatformServices.h"
#include "ui/qt/CustomStatic.h"
#include "ui/qt/HistoryWnd.h"
#include "ui/qt/Icons.h"
#include "ui/qt/QtTrayArea.h"
#include "ui/qt/QtUmbrixView.h"

namespace {

QDir g_output;

// The pictures need no desktop notifications, and the tour changes nothing of the desktop.
class CQuietDesktop : public IDesktopNotifier, public IDesktopStart {
  public:
    void Notify(const std::string&, const std::string&) override {}
    bool IsOn() override { return false; }
    std::optional<std::string> Set(bool) override { return std::nullopt; }
};

void Save(const QPixmap& picture, const QString& name) {
    if (picture.isNull() || !picture.save(g_output.filePath(name), "PNG")) {
        throw std::runtime_error("cannot write " + name.toStdString());
    }
    std::cout << "wrote " << name.toStdString() << std::endl;
}

void Require(bool reached, const std::string& what) {
    if (!reached) {
        throw std::runtime_error("the window never reached " + what);
    }
}

// Runs Qt's loop until the condition holds, checking it at every event and at least every 50 ms
// (for states that no signal announces); false after a generous bound.
bool RunUntil(const std::function<bool()>& condition) {
    QTimer check;
    check.start(50);
    return WaitFor(&check, &QTimer::timeout, condition, std::chrono::seconds(60));
}

// The window on the simulator as qp715-manager wires it, with a scenario of its own.
class CTourWindow {
  public:
    explicit CTourWindow(const std::string& scenario) : m_services("qp715-manager") {
        const QString file = m_folder.filePath("scenario");
        std::ofstream(file.toStdString()) << scenario;
        m_view.AttachLoop(m_loop);
        std::string error;
        if (m_services.SetUp({true, file.toStdString(), {}}, m_loop, &error) !=
            CPlatformServices::SetUpResult::Ok) {
            throw std::runtime_error(error);
        }
        m_dlg = std::make_unique<CMyUmbrixDlg>(m_view, m_tray, m_loop, m_services.Devices(),
                                               m_desktop, m_desktop);
        m_view.SetWindow(m_dlg.get());
        m_tray.SetWindow(m_dlg.get());
    }
    ~CTourWindow() {
        if (!m_view.IsEnded()) {
            m_dlg->OnClose();
        }
        m_view.SetWindow(nullptr);
        m_tray.SetWindow(nullptr);
    }
    CTourWindow(const CTourWindow&) = delete;
    CTourWindow& operator=(const CTourWindow&) = delete;

    void Start() {
        m_dlg->OnInitDialog();
        m_view.show();
    }
    // Until the window's state holds after one of its messages.
    bool WaitUntil(const std::function<bool()>& condition) {
        return WaitFor(&m_view, &CQtUmbrixView::MessagesDispatched, condition,
                       std::chrono::seconds(60));
    }
    void Click(int control) {
        auto* button = qobject_cast<QAbstractButton*>(m_view.Control(control));
        if (button == nullptr) {
            throw std::runtime_error("no button " + std::to_string(control));
        }
        button->click();
        QCoreApplication::processEvents();  // the new geometry and texts
    }
    QPixmap Picture() { return m_view.grab(); }

    QTemporaryDir m_folder;
    CMessageLoop m_loop;
    CQtUmbrixView m_view;
    CQtTrayArea m_tray;
    CQuietDesktop m_desktop;
    CPlatformServices m_services;
    std::unique_ptr<CMyUmbrixDlg> m_dlg;
};

// The window from a found APN to a lost connection, with the History and the About box.
void ConnectionTour() {
    // A connection that carries a few months' traffic already, so that the totals show units.
    CTourWindow window("rates 620000 48000 7340032000 524288000\n");
    CMyUmbrixDlg& dlg = *window.m_dlg;
    window.Start();
    Require(window.WaitUntil([&] { return dlg.m_bApnReady; }), "a found APN");
    Save(window.Picture(), "window-ready.png");

    // The dial's progress: the last picture before the connection is up.
    QPixmap connecting;
    const auto progress = QObject::connect(&window.m_view, &CQtUmbrixView::MessagesDispatched, [&] {
        if (dlg.m_nConnectState == CONNSTATE_CONNECTING) {
            connecting = window.Picture();
        }
    });
    window.Click(IDC_CONNECT);
    if (dlg.m_nConnectState == CONNSTATE_CONNECTING) {
        connecting = window.Picture();
    }
    Require(window.WaitUntil([&] { return dlg.m_nConnectState == CONNSTATE_CONNECTED; }),
            "a connection");
    QObject::disconnect(progress);
    Save(connecting, "window-connecting.png");

    // A few statistics later: the duration, speeds and totals have changed three times.
    std::string last;
    int changes = 0;
    Require(window.WaitUntil([&] {
        const std::string received = window.m_view.GetText(IDC_RECEIVED);
        changes += received != last ? 1 : 0;
        last = received;
        return changes > 3;
    }),
            "statistics");
    Save(window.Picture(), "window-connected.png");
    window.Click(IDC_ADVANCE);
    Save(window.Picture(), "window.png");

    dlg.OnCommand(ID_TRAY_HISTORY);
    CHistoryWnd* history = window.m_view.History();
    Require(history != nullptr, "the History window");
    auto* records = history->findChild<QAbstractItemView*>("Records");
    Require(RunUntil([&] {
                return history->isVisible() && !history->Loading() && records != nullptr &&
                       records->model()->rowCount() > 0;
            }),
            "the History's records");
    Save(history->grab(), "history.png");
    history->close();

    CDialogDriver about("AboutDialog", [](QWidget* box) {
        Save(box->grab(), "about.png");
        static_cast<QDialog*>(box)->accept();
    });
    dlg.OnCommand(ID_TRAY_ABOUT);
    Require(about.shown == 1, "the About box");

    // The network drops the call: the window waits and will redial.
    window.m_services.Simulator()->DropDataCall();
    Require(window.WaitUntil([&] { return dlg.m_nConnectState == CONNSTATE_WAITING; }),
            "the wait after a lost connection");
    Save(window.Picture(), "window-waiting.png");
}

// A SIM that wants its PIN: the dialog, answered with the right PIN.
void PinTour() {
    CTourWindow window("sim pin 1234\n");
    CDialogDriver pin("PinDialog", [](QWidget* dialog) {
        Save(dialog->grab(), "pin.png");
        if (auto* entry = dialog->findChild<QLineEdit*>("Pin")) {
            entry->setText("1234");
        }
        static_cast<QDialog*>(dialog)->accept();
    });
    window.Start();
    Require(window.WaitUntil([&] { return window.m_dlg->m_bApnReady; }),
            "a found APN after the PIN");
    Require(pin.shown == 1, "the PIN dialog");
}

// The tray's pictures at the size of a panel, as the program has them built in.
void TrayPictures() {
    for (int id = 131; id <= CTrayIcon::kNoModemIcon; ++id) {
        Save(TrayPicture(id).pixmap(24, 24), QString("tray-%1.png").arg(id));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: screenshot-tour OUTPUT-FOLDER\n";
        return 2;
    }
    g_output = QDir(argv[1]);
    QApplication::setApplicationName("qp715-manager");
    QApplication::setWindowIcon(ProgramIcon());
    QApplication::setQuitOnLastWindowClosed(false);
    // Boxes and notices that the tour does not picture are told on standard error and closed.
    const auto tell = [](QWidget* box) {
        std::cerr << "screenshot-tour: a notice: "
                  << static_cast<QMessageBox*>(box)->text().toStdString() << "\n";
        static_cast<QDialog*>(box)->accept();
    };
    CDialogDriver boxes("MessageBox", tell);
    CDialogDriver notices("Notice", tell);
    try {
        ConnectionTour();
        PinTour();
        TrayPictures();
    } catch (const std::exception& failure) {
        std::cerr << "screenshot-tour: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
