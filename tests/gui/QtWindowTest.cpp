#include <gtest/gtest.h>
#include <unistd.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "tests/gui/GuiWait.h"
#include "tests/support/Files.h"
#include "tests/support/ListedDevices.h"
#include "ui/ControlIds.h"
#include "ui/DialogTemplate.h"
#include "ui/MyUmbrixDlg.h"
#include "ui/platform/PlatformServices.h"
#include "ui/qt/HistoryWnd.h"
#include "ui/qt/QtTrayArea.h"
#include "ui/qt/QtUmbrixView.h"

namespace {

// A notification area that is there (the offscreen platform has none); the real one is tested
// under Xvfb.
class CPresentTray : public ITrayArea {
  public:
    bool Available() override { return true; }
    void Add(int iconId) override { picture = iconId; }
    void Modify(int iconId) override { picture = iconId; }
    void SetToolTip(const std::string& text) override { tip = text; }
    void Remove() override { picture = 0; }
    int picture = 0;
    std::string tip;
};

std::string UniqueProfile() {
    return TestScopedName("qp715-gui");
}

// The Qt window on the in-process simulator, wired as qp715-manager wires it.
class CQtWindowOnSimulator {
  public:
    // Unplugged: the simulator runs, but the window's device list has nothing in it. With the
    // Qt tray: the notification area as the platform has it (offscreen: none).
    explicit CQtWindowOnSimulator(const std::string& scenario, bool plugged = true,
                                  bool qtTray = false)
        : services(UniqueProfile()) {
        ::setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
        std::ofstream(folder.Path() / "scenario") << scenario;
        view.AttachLoop(loop);
        std::string error;
        const auto setUp =
            services.SetUp({true, (folder.Path() / "scenario").string(), {}}, loop, &error);
        EXPECT_EQ(setUp, CPlatformServices::SetUpResult::Ok) << error;
        dlg = std::make_unique<CMyUmbrixDlg>(view,
                                             qtTray ? static_cast<ITrayArea&>(qtTrayArea) : tray,
                                             loop, plugged ? services.Devices() : noDevices);
        view.SetWindow(dlg.get());
    }
    ~CQtWindowOnSimulator() {
        if (!view.IsEnded()) {
            dlg->OnClose();
        }
        view.SetWindow(nullptr);
        dlg.reset();
    }

    void Start() {
        dlg->OnInitDialog();
        view.show();
    }
    bool WaitUntil(const std::function<bool()>& condition) {
        return WaitFor(&view, &CQtUmbrixView::MessagesDispatched, condition);
    }
    bool WaitForApn() {
        return WaitUntil([this] { return dlg->m_bApnReady; });
    }
    QString Text(int id) { return QString::fromStdString(view.GetText(id)); }

    CTempFolder folder;
    CMessageLoop loop;
    CQtUmbrixView view;
    CPresentTray tray;
    CQtTrayArea qtTrayArea;
    CPlatformServices services;
    CListedDevices noDevices;
    std::unique_ptr<CMyUmbrixDlg> dlg;
};

}  // namespace

TEST(QtWindow, FillsInWhatTheModemReports) {
    CQtWindowOnSimulator window("");
    window.Start();
    EXPECT_EQ(window.view.windowTitle(), "Pelorin.1.0.0");
    ASSERT_TRUE(window.WaitForApn());
    EXPECT_EQ(window.Text(IDC_OPERATOR), "Telekom.de");
    EXPECT_EQ(window.Text(IDC_NETWORK_TYPE), "LTE");
    EXPECT_EQ(window.Text(IDC_SIGNAL), "Good");
    EXPECT_EQ(window.Text(IDC_SIGNAL_PERCENT), "80%");
    EXPECT_EQ(window.Text(IDC_MANUFACTURER), "Tolvane");
    EXPECT_EQ(window.Text(IDC_MODEL), "QP-715");
    EXPECT_EQ(window.Text(IDC_IMEI), "351234567890123");
    EXPECT_EQ(window.Text(IDC_FIRMWARE), "REVISION 01.000");
    EXPECT_EQ(window.Text(IDC_APN), "internet.t-d1.de");
    EXPECT_TRUE(window.Text(IDC_PORT).startsWith("/dev/pts/"));
    // The texts reach the screen: the labels and the custom texts draw what the window set.
    EXPECT_EQ(qobject_cast<QLabel*>(window.view.Control(IDC_NETWORK_TYPE))->text(), "LTE");
    EXPECT_NE(window.tray.picture, 0);
    EXPECT_NE(window.tray.picture, CTrayIcon::kNoServiceIcon);
}

TEST(QtWindow, TheDetailButtonTogglesTheFullForm) {
    CQtWindowOnSimulator window("");
    window.Start();
    auto* advance = qobject_cast<QPushButton*>(window.view.Control(IDC_ADVANCE));
    QWidget* login = window.view.Control(IDC_APN);
    const int shortHeight = window.view.WindowRect().height;
    EXPECT_EQ(advance->text(), "Detail");
    EXPECT_FALSE(login->isVisible());

    QTest::mouseClick(advance, Qt::LeftButton);
    EXPECT_EQ(advance->text(), "Hide Detail");
    EXPECT_TRUE(login->isVisible());
    EXPECT_GT(window.view.WindowRect().height, shortHeight);
    // The full form shows the whole template: its lowest control is inside the window.
    EXPECT_LE(window.view.Control(IDC_HARDWARE)->geometry().bottom(), window.view.height());

    QTest::mouseClick(advance, Qt::LeftButton);
    EXPECT_EQ(advance->text(), "Detail");
    EXPECT_FALSE(login->isVisible());
    EXPECT_EQ(window.view.WindowRect().height, shortHeight);
}

TEST(QtWindow, ControlsSitWhereTheTemplatePutsThemInTabOrder) {
    CQtWindowOnSimulator window("");
    const DialogUnits units = DialogUnits::ForDpi(window.view.DpiX(), window.view.DpiY());
    QWidget* previous = nullptr;
    for (const TemplateControl& control : MainDialogTemplate().controls) {
        QWidget* widget = window.view.Control(control.id);
        ASSERT_NE(widget, nullptr) << control.id;
        EXPECT_EQ(widget->geometry(), QRect(units.X(control.x), units.Y(control.y),
                                            units.X(control.width), units.Y(control.height)))
            << control.id;
        if (control.tabStop) {
            if (previous) {
                // The next control that the Tab key reaches.
                QWidget* next = previous->nextInFocusChain();
                while (!(next->focusPolicy() & Qt::TabFocus)) {
                    next = next->nextInFocusChain();
                }
                EXPECT_EQ(next, widget) << control.id;
            }
            previous = widget;
        }
    }
    EXPECT_TRUE(window.view.windowFlags() & Qt::Tool);
    EXPECT_FALSE(window.view.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window.view.windowFlags() & Qt::WindowMinMaxButtonsHint);
}

TEST(QtWindow, ThePinTypedInTheDialogUnlocksTheSimThroughToTheApn) {
    CQtWindowOnSimulator window("sim pin 1234\n");
    QString attempts;
    CDialogDriver driver("PinDialog", [&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Enter Pin Code");
        auto* pin = dialog->findChild<QLineEdit*>("Pin");
        EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
        if (auto* label = dialog->findChild<QLabel*>("Attempts")) {
            attempts = label->text();
        }
        QTest::keyClicks(pin, "12x34");  // the letter is refused
        EXPECT_EQ(pin->text(), "1234");
        QTest::keyClick(pin, Qt::Key_Return);
    });
    window.Start();
    ASSERT_TRUE(window.WaitForApn());
    EXPECT_EQ(driver.shown, 1);
    EXPECT_EQ(attempts, "3 attempts left");
    EXPECT_EQ(window.Text(IDC_APN), "internet.t-d1.de");
    EXPECT_EQ(window.Text(IDC_OPERATOR), "Telekom.de");
}

TEST(QtWindow, NoModemAndNoSimSayWhyAndEndTheProgram) {
    struct Case {
        const char* scenario;
        bool plugged;
        const char* message;
    };
    for (const Case& c : {Case{"", false, "No Modem Found!!"},
                          Case{"sim absent\n", true, "Sim card not insert!"}}) {
        CQtWindowOnSimulator window(c.scenario, c.plugged);
        QStringList boxes;
        CDialogDriver driver("MessageBox", [&](QWidget* box) {
            boxes << static_cast<QMessageBox*>(box)->text();
            static_cast<QMessageBox*>(box)->accept();
        });
        window.Start();
        ASSERT_TRUE(window.WaitUntil([&] { return window.view.IsEnded(); })) << c.message;
        EXPECT_EQ(boxes, QStringList{c.message});
    }
}

TEST(QtWindow, EscapeHidesTheWindowAndEnterEndsNothing) {
    CQtWindowOnSimulator window("");
    window.Start();
    QTest::keyClick(&window.view, Qt::Key_Return);
    EXPECT_TRUE(window.view.isVisible());
    EXPECT_FALSE(window.view.IsEnded());
    QTest::keyClick(&window.view, Qt::Key_Escape);
    EXPECT_FALSE(window.view.isVisible());
    EXPECT_FALSE(window.view.IsEnded());
    window.dlg->OnActivateOtherInstance();
    EXPECT_TRUE(window.view.isVisible());
}

TEST(QtWindow, WithoutANotificationAreaTheWindowSaysSoOnceAndStaysReachable) {
    CQtWindowOnSimulator window("", true, true);
    ASSERT_FALSE(window.qtTrayArea.Available());
    QStringList boxes;
    CDialogDriver driver("MessageBox", [&](QWidget* box) {
        boxes << static_cast<QMessageBox*>(box)->text();
        static_cast<QMessageBox*>(box)->accept();
    });
    window.Start();
    ASSERT_TRUE(window.WaitForApn());
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.value(0).contains("no notification area"));
    QTest::keyClick(&window.view, Qt::Key_Escape);
    EXPECT_TRUE(window.view.isVisible());
    EXPECT_FALSE(window.view.TimerRuns(TIMER_AUTOHIDE));
}

TEST(QtWindow, TextsAreShownAsTheyAreWhateverTheyHoldAndHowLong) {
    CQtWindowOnSimulator window("");
    window.Start();
    const std::string markup = "<b>Telekom</b> &amp; <i>x</i>";
    const std::string longText(8192, 'W');
    for (const int id : {IDC_NETWORK_TYPE, IDC_OPERATOR, IDC_STATUS}) {
        for (const std::string& text : {markup, longText, std::string()}) {
            window.view.SetText(id, text);
            EXPECT_EQ(window.view.GetText(id), text);
            window.view.grab();  // paints without trouble
        }
    }
    auto* label = qobject_cast<QLabel*>(window.view.Control(IDC_NETWORK_TYPE));
    label->setText(QString::fromStdString(markup));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST(QtWindow, ABlockedSimIsUnblockedThroughThePukDialog) {
    CQtWindowOnSimulator window("sim pin 1234\npin-attempts 0\npuk 87654321\n");
    QStringList boxes;
    CDialogDriver boxDriver("MessageBox", [&](QWidget* box) {
        boxes << static_cast<QMessageBox*>(box)->text();
        static_cast<QMessageBox*>(box)->accept();
    });
    CDialogDriver pukDriver("PukDialog", [&](QWidget* dialog) {
        auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        const auto edit = [&](const char* name) {
            auto* found = dialog->findChild<QLineEdit*>(name);
            EXPECT_EQ(found->echoMode(), QLineEdit::Password);
            return found;
        };
        QTest::keyClicks(edit("Puk"), "8765432");  // one digit short
        QTest::keyClicks(edit("NewPin"), "4321");
        QTest::keyClicks(edit("RepeatPin"), "4321");
        EXPECT_FALSE(ok->isEnabled());
        QTest::keyClicks(edit("Puk"), "1");
        EXPECT_TRUE(ok->isEnabled());
        QTest::keyClicks(edit("RepeatPin"), "9");  // the copies differ
        EXPECT_FALSE(ok->isEnabled());
        QTest::keyClick(edit("RepeatPin"), Qt::Key_Backspace);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    window.Start();
    ASSERT_TRUE(window.WaitForApn());
    EXPECT_EQ(pukDriver.shown, 1);
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes[0].contains("PUK"));
    EXPECT_EQ(window.dlg->m_strPin, "4321");
}

TEST(QtWindow, TheMenusReachTheAboutBoxTheHistoryAndExit) {
    CQtWindowOnSimulator window("", true, true);
    CDialogDriver boxDriver("MessageBox",
                            [](QWidget* box) { static_cast<QMessageBox*>(box)->accept(); });
    window.Start();
    window.qtTrayArea.SetWindow(window.dlg.get());
    QStringList entries;
    for (QAction* action : window.qtTrayArea.Menu().actions()) {
        entries << (action->isSeparator() ? QString("-") : action->text());
    }
    EXPECT_EQ(entries, (QStringList{"Show", "History", "-", "Exit"}));

    QStringList about;
    CDialogDriver aboutDriver("AboutDialog", [&](QWidget* dialog) {
        about << dialog->windowTitle() << dialog->findChild<QLabel*>("Version")->text()
              << dialog->findChild<QLabel*>("Credits")->text();
        static_cast<QDialog*>(dialog)->accept();
    });
    window.dlg->OnCommand(ID_TRAY_ABOUT);
    ASSERT_EQ(about.size(), 3);
    EXPECT_EQ(about[0], "About Umbrix");
    EXPECT_EQ(about[1], "Umbrix, Version " QP715_VERSION);
    for (const char* credit :
         {"Qt", "TinyXML-2", "libudev", "libsecret", "mobile-broadband-provider-info"}) {
        EXPECT_TRUE(about[2].contains(credit)) << credit;
    }

    window.qtTrayArea.Menu().actions()[1]->trigger();
    ASSERT_NE(window.view.History(), nullptr);
    EXPECT_TRUE(window.view.History()->isVisible());

    window.view.hide();
    window.qtTrayArea.Menu().actions()[0]->trigger();
    EXPECT_TRUE(window.view.isVisible());

    window.qtTrayArea.Menu().actions()[3]->trigger();
    ASSERT_TRUE(window.WaitUntil([&] { return window.view.IsEnded(); }));
    // Closed with the window (and deleted once Qt's loop runs again).
    EXPECT_TRUE(!window.view.History() || !window.view.History()->isVisible());
}
