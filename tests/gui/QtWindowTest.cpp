#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>
#include <fstream>

#include "stores/AppProfile.h"
#include "stores/DataAllowance.h"
#include "stores/TrafficHistory.h"
#include "tests/gui/GuiWait.h"
#include "tests/support/FakeView.h"
#include "tests/support/Files.h"
#include "tests/support/ListedDevices.h"
#include "ui/ControlIds.h"
#include "ui/DialogTemplate.h"
#include "ui/MyUmbrixDlg.h"
#include "ui/platform/PlatformServices.h"
#include "ui/qt/CustomStatic.h"
#include "ui/qt/HistoryWnd.h"
#include "ui/qt/MessagesWnd.h"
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
        dlg = std::make_unique<CMyUmbrixDlg>(
            view, qtTray ? static_cast<ITrayArea&>(qtTrayArea) : tray, loop,
            plugged ? services.Devices() : noDevices, desktop, desktop);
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
    CFakeView desktop;  // its notifications and its start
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

// Both forms on the screen (ctest runs this at 96 and at 192 pixels per inch, where the full
// form is taller than the offscreen screen): the lower right corner 5 pixels inside the free
// area's where the form fits, the title bar on the screen where it does not.
TEST(QtWindow, BothFormsStayOnTheScreen) {
    CQtWindowOnSimulator window("");
    window.Start();
    const QRect area = window.view.screen()->availableGeometry();
    auto* advance = qobject_cast<QPushButton*>(window.view.Control(IDC_ADVANCE));
    for (const char* form : {"short", "full", "short again"}) {
        const QRect frame = window.view.frameGeometry();
        const int fullHeight =
            static_cast<int>(CMyUmbrixDlg::kFullHeight * window.view.DpiY() / 96);
        const QRect full(frame.topLeft(), QSize(frame.width(), fullHeight));
        EXPECT_GE(frame.left(), area.left()) << form;
        EXPECT_GE(frame.top(), area.top()) << form;
        if (full.height() + 5 <= area.height()) {
            EXPECT_EQ(full.bottom(), area.bottom() - 5) << form;
        } else {
            EXPECT_EQ(frame.top(), area.top()) << form;
        }
        EXPECT_EQ(frame.right(), area.right() - 5) << form;
        QTest::mouseClick(advance, Qt::LeftButton);
    }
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

// A wrong PIN first: the dialog comes back saying so. Meanwhile the window stays in view with its
// dialog (it was hidden when the modem asked), and it is shown once the PIN is in.
TEST(QtWindow, ThePinTypedInTheDialogUnlocksTheSimThroughToTheApn) {
    CQtWindowOnSimulator window("sim pin 1234\n");
    QStringList attempts;
    QStringList refused;
    bool windowShown = true;
    bool autoHideRuns = false;
    CDialogDriver driver("PinDialog", [&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Enter Pin Code");
        windowShown &= window.view.isVisible();
        autoHideRuns |= window.view.TimerRuns(TIMER_AUTOHIDE);
        auto* pin = dialog->findChild<QLineEdit*>("Pin");
        EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
        const auto* label = dialog->findChild<QLabel*>("Attempts");
        attempts << (label ? label->text() : QString());
        const auto* no = dialog->findChild<QLabel*>("Refused");
        refused << (no ? no->text() : QString());
        QTest::keyClicks(pin, attempts.size() == 1 ? "00x00" : "1234");  // the letter is refused
        EXPECT_EQ(pin->text(), attempts.size() == 1 ? "0000" : "1234");
        window.view.hide();  // as the auto-hide would once the dialog has gone
        QTest::keyClick(pin, Qt::Key_Return);
    });
    window.Start();
    window.view.hide();
    ASSERT_TRUE(window.WaitForApn());
    EXPECT_EQ(driver.shown, 2);
    EXPECT_EQ(attempts, (QStringList{"3 attempts left", "2 attempts left"}));
    EXPECT_EQ(refused, (QStringList{"", "The SIM did not accept the PIN. Please enter it again."}));
    EXPECT_TRUE(windowShown);
    EXPECT_FALSE(autoHideRuns);
    EXPECT_TRUE(window.view.isVisible());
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

TEST(QtWindow, WithoutANotificationAreaTheWindowShowsAtOnceSaysSoOnceAndItsCloseBoxEndsIt) {
    for (const bool again : {false, true}) {
        CQtWindowOnSimulator window("", true, true);
        ASSERT_FALSE(window.qtTrayArea.Available());
        QStringList notices;
        bool windowShown = false;
        CDialogDriver driver("Notice", [&](QWidget* box) {
            notices << static_cast<QMessageBox*>(box)->text();
            windowShown = window.view.isVisible();
            static_cast<QMessageBox*>(box)->accept();
        });
        window.dlg->OnInitDialog();  // shows the window by itself
        EXPECT_TRUE(window.view.isVisible());
        ASSERT_TRUE(window.WaitForApn());
        // Once a notification area has had its time to come; the second start, with the same
        // settings, says nothing.
        EXPECT_TRUE(notices.isEmpty());
        ASSERT_EQ(window.view.TimerRuns(TIMER_TRAY_WAIT), !again);
        if (!again) {
            window.dlg->OnTimer(TIMER_TRAY_WAIT);  // its expiry, as the view delivers it
            QCoreApplication::sendPostedEvents();  // the driver's turn with the notice
        }
        ASSERT_EQ(notices.size(), again ? 0 : 1);
        if (!again) {
            EXPECT_TRUE(notices[0].contains("no notification area")) << notices[0].toStdString();
            EXPECT_TRUE(windowShown);
        }
        // A normal window: a taskbar entry, a close box and a minimise box.
        const Qt::WindowFlags flags = window.view.windowFlags();
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
        QTest::keyClick(&window.view, Qt::Key_Escape);
        EXPECT_TRUE(window.view.isVisible());
        EXPECT_FALSE(window.view.TimerRuns(TIMER_AUTOHIDE));
        window.view.close();  // the close box
        ASSERT_TRUE(window.WaitUntil([&] { return window.view.IsEnded(); }));
    }
}

TEST(QtWindow, TheCloseBoxAsksBeforeItEndsALiveConnection) {
    CQtWindowOnSimulator window("", true, true);
    CDialogDriver noticeDriver("Notice",
                               [](QWidget* box) { static_cast<QDialog*>(box)->accept(); });
    window.Start();
    ASSERT_TRUE(window.WaitForApn());
    window.dlg->OnBnClickedConnect();
    ASSERT_TRUE(
        window.WaitUntil([&] { return window.dlg->m_nConnectState == CONNSTATE_CONNECTED; }));
    const std::size_t records = GetTrafficHistory().Records().size();
    QStringList questions;
    QMessageBox::StandardButton answer = QMessageBox::No;
    CDialogDriver questionDriver("Question", [&](QWidget* box) {
        auto* question = static_cast<QMessageBox*>(box);
        questions << question->text();
        question->button(answer)->click();
    });
    window.view.close();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], "The connection is up. Hang it up and end the program?");
    EXPECT_FALSE(window.view.IsEnded());
    EXPECT_EQ(window.dlg->m_nConnectState, CONNSTATE_CONNECTED);
    answer = QMessageBox::Yes;
    window.view.close();
    ASSERT_TRUE(window.WaitUntil([&] { return window.view.IsEnded(); }));
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(GetTrafficHistory().Records().size(), records + 1);  // hung up, and recorded
}

// With a notification area the close box only tucks the window away, as Escape does.
TEST(QtWindow, WithANotificationAreaTheCloseBoxHidesTheWindow) {
    CQtWindowOnSimulator window("");
    window.Start();
    window.view.close();
    EXPECT_FALSE(window.view.isVisible());
    EXPECT_FALSE(window.view.IsEnded());
    EXPECT_TRUE(window.view.windowFlags() & Qt::Tool);
    window.dlg->OnActivateOtherInstance();
    EXPECT_TRUE(window.view.isVisible());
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

// Every text the window shows fits its control in the font actually used, as the template's
// captions do (ctest runs this at 96 and at 192 pixels per inch); the window keeps its size.
TEST(QtWindow, EveryTextFitsItsControl) {
    struct Texts {
        int id;
        std::vector<std::string> texts;  // besides the template's and the start's
    };
    const Texts shown[] = {
        {IDC_CONNECT, {"Connect", "Disconnect"}},
        {IDC_ADVANCE, {"Detail", "Hide Detail"}},
        {IDC_NETWORK_TYPE, {"GSM", "UMTS", "LTE", "NA"}},
        {IDC_SIGNAL, {"Excellent", "Very Poor", "No Signal"}},
        {IDC_SIGNAL_PERCENT, {"100%", "N/A"}},
        {IDC_PORT, {"/dev/ttyACM0"}},
        {IDC_MANUFACTURER, {"Tolvane"}},
        {IDC_MODEL, {"QP-715"}},
        {IDC_IMEI, {"351234567890123"}},
        {IDC_FIRMWARE, {"REVISION 01.000"}},
        {IDC_DURATION, {"23:59:59", "100:00:00"}},
        {IDC_RECEIVED, {"6144.00 MB"}},
        {IDC_SENT, {"6144.00 MB"}},
        {IDC_STATUS, {"Disconnected", "Disconnecting", "Connecting", "Waiting", "No modem"}},
        {IDC_OPERATOR, {"Telekom.de", "Vodafone.de"}},
    };
    CQtWindowOnSimulator window("");
    window.Start();
    ASSERT_TRUE(window.WaitForApn());
    EXPECT_EQ(window.view.WindowRect().width, 335);
    EXPECT_EQ(window.view.WindowRect().height, 245);
    int captionPixels = 0;
    for (const TemplateControl& control : MainDialogTemplate().controls) {
        QWidget* widget = window.view.Control(control.id);
        std::vector<std::string> texts = {control.text, window.view.GetText(control.id)};
        for (const Texts& more : shown) {
            if (more.id == control.id) {
                texts.insert(texts.end(), more.texts.begin(), more.texts.end());
            }
        }
        // The room a control's decoration leaves its text.
        int room = widget->width();
        const QStyle* style = widget->style();
        if (qobject_cast<QPushButton*>(widget)) {
            room -= 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, widget);
        } else if (qobject_cast<QCheckBox*>(widget)) {
            room -= style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget) +
                    style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, widget);
        }
        auto* custom = qobject_cast<CCustomStatic*>(widget);
        const QFontMetrics metrics(custom ? custom->Font() : widget->font());
        if (custom && control.height == 8 && custom->Style().weight == 400) {
            // The captions: all of one size, none drawn smaller than its neighbours.
            captionPixels = captionPixels ? captionPixels : custom->Font().pixelSize();
            EXPECT_EQ(custom->Font().pixelSize(), captionPixels) << control.text;
        }
        for (const std::string& text : texts) {
            if (text.empty() || qobject_cast<QLineEdit*>(widget)) {
                continue;
            }
            const QString value = QString::fromStdString(text);
            EXPECT_LE(metrics.horizontalAdvance(value), room) << text << " in " << control.id;
            EXPECT_LE(metrics.height(), widget->height()) << text << " in " << control.id;
            if (custom) {
                window.view.SetText(control.id, text);
                EXPECT_EQ(custom->ShownLines(), QStringList{value}) << text;
                EXPECT_TRUE(custom->toolTip().isEmpty()) << text;
            }
        }
    }
    EXPECT_GE(captionPixels, 9);
    // A speed shows its figure; the unit below it is the window's own caption: kilobytes (1024
    // bytes) per second.
    for (const int unit : {IDC_RECV_UNIT, IDC_SEND_UNIT}) {
        EXPECT_EQ(qobject_cast<QLabel*>(window.view.Control(unit))->text(), "KB/s") << unit;
    }
    auto* speed = qobject_cast<CCustomStatic*>(window.view.Control(IDC_RECV_SPEED));
    window.view.SetText(IDC_RECV_SPEED, "1220.7 KB/s");
    EXPECT_EQ(speed->ShownLines(), QStringList{"1220.7"});
    EXPECT_EQ(speed->toolTip(), "1220.7 KB/s");
    EXPECT_GT(speed->Font().pixelSize(), captionPixels);
    // A long operator name: one line that ends in an ellipsis, the full name in the tooltip.
    auto* name = qobject_cast<CCustomStatic*>(window.view.Control(IDC_OPERATOR));
    const QString longName = "Telef\u00f3nica O2 Deutschland";
    window.view.SetText(IDC_OPERATOR, longName.toStdString());
    ASSERT_EQ(name->ShownLines().size(), 1);
    EXPECT_TRUE(name->ShownLines()[0].endsWith(QChar(0x2026)))
        << name->ShownLines()[0].toStdString();
    EXPECT_LE(QFontMetrics(name->Font()).horizontalAdvance(name->ShownLines()[0]), name->width());
    EXPECT_EQ(name->toolTip(), longName);
}

// After a connection ends and with the modem gone, nothing the window shows is left over from
// them: the speeds read 0, the operator and network "NA", the tray shows and says that there is
// no modem; the modem's return fills it all in again.
TEST(QtWindow, NothingOfAnEndedConnectionOrAGoneModemStaysOnView) {
    CQtWindowOnSimulator window("rates 2097152 1048576\n");
    window.Start();
    window.dlg->OnMouseMove();  // the pointer rests on the window: it stays in view
    ASSERT_TRUE(window.WaitForApn());
    const auto connect = [&] {
        window.dlg->OnBnClickedConnect();
        return window.WaitUntil([&] { return window.Text(IDC_RECV_SPEED).endsWith(" KB/s"); });
    };
    ASSERT_TRUE(connect());
    window.dlg->OnBnClickedConnect();
    ASSERT_TRUE(window.WaitUntil([&] { return window.dlg->m_nConnectState == CONNSTATE_IDLE; }));
    EXPECT_EQ(window.Text(IDC_RECV_SPEED), "0");
    EXPECT_EQ(window.Text(IDC_SEND_SPEED), "0");
    EXPECT_EQ(window.Text(IDC_OPERATOR), "Telekom.de");  // the modem is still there

    ASSERT_TRUE(connect());
    window.services.Simulator()->Unplug(true);
    ASSERT_TRUE(window.WaitUntil([&] { return !window.dlg->m_pModem; }));
    EXPECT_EQ(window.Text(IDC_STATUS), "Waiting");
    EXPECT_EQ(window.Text(IDC_RECV_SPEED), "0");
    EXPECT_EQ(window.Text(IDC_SEND_SPEED), "0");
    EXPECT_EQ(window.Text(IDC_OPERATOR), "NA");
    EXPECT_EQ(window.Text(IDC_NETWORK_TYPE), "NA");
    EXPECT_EQ(window.tray.picture, CTrayIcon::kNoModemIcon);
    EXPECT_EQ(window.tray.tip, "QP-715\nNo modem: plug the QP-715 in");

    window.services.Simulator()->Replug();
    ASSERT_TRUE(window.WaitUntil([&] {
        return window.tray.tip == "QP-715\nTelekom.de\nLTE\nGood (80%)" &&
               window.tray.picture != CTrayIcon::kNoServiceIcon &&
               window.tray.picture != CTrayIcon::kNoModemIcon;
    }));
    EXPECT_EQ(window.Text(IDC_OPERATOR), "Telekom.de");
    EXPECT_EQ(window.Text(IDC_NETWORK_TYPE), "LTE");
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
        const auto* problem = dialog->findChild<QLabel*>("Problem");
        QTest::keyClicks(edit("Puk"), "8765432");  // one digit short
        QTest::keyClicks(edit("NewPin"), "4321");
        QTest::keyClicks(edit("RepeatPin"), "4321");
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(problem->text(), "The PUK has 8 digits.");
        QTest::keyClicks(edit("Puk"), "1");
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_EQ(problem->text(), "");
        QTest::keyClicks(edit("RepeatPin"), "9");  // the copies differ
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(problem->text(), "The new PIN and its repetition differ.");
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

namespace {

// An entry of a menu as the user reads it: "-" for a separator, a check box with its mark, a
// submenu with ">".
QString Entry(const QAction* action) {
    if (action->isSeparator()) {
        return "-";
    }
    if (action->isCheckable()) {
        return (action->isChecked() ? "[x] " : "[ ] ") + action->text();
    }
    return action->menu() ? action->text() + " >" : action->text();
}

QAction* Find(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace

TEST(QtWindow, TheMenusReachTheAboutBoxTheHistoryAndExit) {
    CQtWindowOnSimulator window("");
    window.Start();
    window.qtTrayArea.SetWindow(window.dlg.get());
    QMenu& tray = window.qtTrayArea.Menu();
    window.desktop.startsWithDesktop = true;  // as the desktop's entry says
    emit tray.aboutToShow();
    QStringList entries;
    for (QAction* action : tray.actions()) {
        entries << Entry(action);
    }
    EXPECT_EQ(entries, (QStringList{"Show", "History", "Messages", "Data allowance...", "-",
                                    "[x] Start with the desktop", "Notifications >", "-", "Exit"}));
    // The check boxes act through the window, and show what it says afterwards.
    Find(tray, "Start with the desktop")->trigger();
    EXPECT_FALSE(window.desktop.startsWithDesktop);
    EXPECT_FALSE(Find(tray, "Start with the desktop")->isChecked());
    QMenu* notifications = Find(tray, "Notifications")->menu();
    emit notifications->aboutToShow();
    QStringList kinds;
    for (QAction* action : notifications->actions()) {
        kinds << Entry(action);
    }
    EXPECT_EQ(kinds,
              (QStringList{"[x] When connected", "[x] When the connection drops",
                           "[x] When a message arrives", "[x] When the data allowance runs low"}));
    Find(*notifications, "When connected")->trigger();
    EXPECT_FALSE(window.dlg->IsCommandChecked(ID_NOTIFY_CONNECTED));
    EXPECT_FALSE(Find(*notifications, "When connected")->isChecked());
    EXPECT_TRUE(Find(*notifications, "When the connection drops")->isChecked());

    // The window's context menu (right click): its entry is chosen by the test.
    QString choice;
    QStringList contextEntries;
    CDialogDriver menuDriver("ContextMenu", [&](QWidget* menu) {
        contextEntries.clear();
        for (QAction* action : menu->actions()) {
            contextEntries << Entry(action);
            if (action->text() == choice) {
                action->trigger();
            }
        }
        static_cast<QMenu*>(menu)->close();
    });
    const auto rightClick = [&](const QString& entry) {
        choice = entry;
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                                window.view.mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(&window.view, &event);
    };

    QStringList about;
    bool autoHideRuns = false;
    CDialogDriver aboutDriver("AboutDialog", [&](QWidget* dialog) {
        about << dialog->windowTitle() << dialog->findChild<QLabel*>("Version")->text()
              << dialog->findChild<QLabel*>("Credits")->text();
        autoHideRuns = window.view.TimerRuns(TIMER_AUTOHIDE);
        static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(window.view.TimerRuns(TIMER_AUTOHIDE));
    rightClick("About Umbrix...");
    EXPECT_EQ(contextEntries,
              (QStringList{"About Umbrix...", "History", "Messages", "Data allowance...", "-",
                           "[ ] Start with the desktop", "Notifications >", "-", "Exit"}));
    // The About box keeps the window in view; the auto-hide goes on once it is closed.
    EXPECT_FALSE(autoHideRuns);
    EXPECT_TRUE(window.view.TimerRuns(TIMER_AUTOHIDE));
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

    rightClick("Exit");
    ASSERT_TRUE(window.WaitUntil([&] { return window.view.IsEnded(); }));
    // Closed with the window (and deleted once Qt's loop runs again).
    EXPECT_TRUE(!window.view.History() || !window.view.History()->isVisible());
}

// The Messages window on the simulator's SIM: three messages listed, newest first (one joined
// from three parts, one with € and an emoji), in bold as nobody has read them; a fourth that
// arrives is notified once and shows in bold until it is chosen; *100# is sent and its answer
// shown.
TEST(QtWindow, MessagesWindowListsNotifiesAndSendsUssd) {
    CQtWindowOnSimulator window(
        "sms Telekom 2026-12-01T09:00:00+01:00 Ihr Datenvolumen ist zu 80 % verbraucht.\n"
        "sms +4917012345 2026-12-02T10:30:00+01:00 Rechnung 5 \u20AC [bezahlt] \U0001F600\n"
        "sms Vodafone 2026-12-03T11:00:00+01:00 " +
        std::string(200, 'a') + std::string(200, 'b') +
        "\n"
        "ussd *100# answer Guthaben: 5,00 \u20AC\n");
    window.Start();
    window.dlg->OnCommand(ID_TRAY_MESSAGES);
    CMessagesWnd* messages = window.view.Messages();
    ASSERT_NE(messages, nullptr);
    EXPECT_TRUE(messages->isVisible());
    auto* list = messages->findChild<QTreeWidget*>("Messages");
    auto* text = messages->findChild<QPlainTextEdit*>("Text");
    ASSERT_TRUE(list != nullptr && text != nullptr);
    ASSERT_TRUE(window.WaitUntil([&] { return list->topLevelItemCount() == 3; }));
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Vodafone");
    EXPECT_EQ(list->topLevelItem(0)->text(2), QString(200, 'a') + QString(200, 'b'));
    EXPECT_EQ(list->topLevelItem(1)->text(2), "Rechnung 5 \u20AC [bezahlt] \U0001F600");
    EXPECT_EQ(list->topLevelItem(2)->text(0), "Telekom");
    EXPECT_TRUE(window.desktop.notifications.empty());

    window.services.Simulator()->DeliverSms({"+4917099", std::nullopt, "Noch 1 GB"});
    ASSERT_TRUE(window.WaitUntil([&] { return list->topLevelItemCount() == 4; }));
    EXPECT_EQ(window.desktop.notifications,
              std::vector<std::string>{"Message from +4917099|Noch 1 GB"});
    EXPECT_TRUE(list->topLevelItem(0)->font(0).bold());
    EXPECT_NE(window.tray.tip.find("4 unread messages"), std::string::npos) << window.tray.tip;
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_EQ(text->toPlainText(), "Noch 1 GB");
    EXPECT_FALSE(list->topLevelItem(0)->font(0).bold());
    EXPECT_TRUE(list->topLevelItem(1)->font(0).bold());
    EXPECT_NE(window.tray.tip.find("3 unread messages"), std::string::npos) << window.tray.tip;

    auto* code = messages->findChild<QComboBox*>("Code");
    auto* send = messages->findChild<QPushButton*>("Send");
    auto* answer = messages->findChild<QLabel*>("Answer");
    ASSERT_TRUE(code != nullptr && send != nullptr && answer != nullptr);
    QTest::keyClicks(code->lineEdit(), "*100#");
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_TRUE(window.WaitUntil([&] { return answer->text() == "Guthaben: 5,00 \u20AC"; }))
        << answer->text().toStdString();
    EXPECT_EQ(code->itemText(0), "*100#");  // remembered for this SIM

    // The window's behaviour leaves the view (the program's end): the Messages window, attached to
    // the behaviour, goes with it.
    window.view.SetWindow(nullptr);
    EXPECT_EQ(window.view.Messages(), nullptr);
}

// "Data allowance..." in the tray's menu: the dialog with the settings kept; a wrong day is refused
// with a box that names the field and the dialog comes again with what was typed; OK with right
// fields keeps them, and the full form shows the line.
TEST(QtWindow, TheDataAllowanceDialogKeepsRightSettings) {
    CQtWindowOnSimulator window("");
    window.Start();
    window.qtTrayArea.SetWindow(window.dlg.get());
    QStringList boxes;
    CDialogDriver boxDriver("MessageBox", [&](QWidget* box) {
        boxes << static_cast<QMessageBox*>(box)->text();
        static_cast<QMessageBox*>(box)->accept();
    });
    QStringList volumes;
    CDialogDriver dialogDriver("AllowanceDialog", [&](QWidget* dialog) {
        auto* volume = dialog->findChild<QLineEdit*>("Volume");
        auto* day = dialog->findChild<QLineEdit*>("StartDay");
        volumes << volume->text();
        if (volumes.size() == 1) {
            EXPECT_FALSE(dialog->findChild<QCheckBox*>("Enabled")->isChecked());
            EXPECT_TRUE(dialog->findChild<QRadioButton*>("Both")->isChecked());
            EXPECT_EQ(dialog->findChild<QLineEdit*>("Warning")->text(), "90");
            dialog->findChild<QCheckBox*>("Enabled")->setChecked(true);
            QTest::keyClicks(volume, "1.5 GB");
            day->setText("32");
            QTest::mouseClick(dialog->findChild<QRadioButton*>("ReceivedOnly"), Qt::LeftButton);
            dialog->findChild<QCheckBox*>("HangUp")->setChecked(true);
        } else {
            EXPECT_EQ(day->text(), "32");
            EXPECT_TRUE(dialog->findChild<QRadioButton*>("ReceivedOnly")->isChecked());
            day->setText("15");
        }
        auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    Find(window.qtTrayArea.Menu(), "Data allowance...")->trigger();
    EXPECT_EQ(volumes, (QStringList{"", "1.5 GB"}));
    EXPECT_EQ(boxes, QStringList{"First day of the period: type a day of the month from 1 to 31."});
    const AllowanceSettings kept = LoadAllowance(AppProfile());
    EXPECT_TRUE(kept.enabled);
    EXPECT_EQ(kept.volumeBytes, 1536ull * 1024 * 1024);
    EXPECT_EQ(kept.startDay, 15u);
    EXPECT_TRUE(kept.receivedOnly);
    EXPECT_TRUE(kept.hangUpAtLimit);
    ASSERT_TRUE(window.WaitUntil([&] { return !window.Text(IDC_ALLOWANCE).isEmpty(); }));
    EXPECT_TRUE(window.Text(IDC_ALLOWANCE).startsWith("Used: 0 MB of 1.5 GB (0 %), "));
}

// End to end on the simulator, its connection receiving 1 MB a second: a small allowance is
// reached during the connection; the warning and the limit are told once each, and the program
// hangs up by itself, leaving one History record.
TEST(QtWindow, AtTheAllowancesLimitTheProgramHangsUpWithOneRecord) {
    CQtWindowOnSimulator window("rates 1048576 0\n");
    AllowanceSettings settings;
    settings.enabled = true;
    settings.volumeBytes = 4 * 1048576;
    settings.warningPercent = 50;
    settings.hangUpAtLimit = true;
    SaveAllowance(AppProfile(), settings);
    window.Start();
    ASSERT_TRUE(window.WaitForApn());
    ASSERT_TRUE(window.WaitUntil([&] { return !window.Text(IDC_ALLOWANCE).isEmpty(); }));
    const std::size_t records = GetTrafficHistory().Records().size();
    window.dlg->OnBnClickedConnect();
    ASSERT_TRUE(
        window.WaitUntil([&] { return window.dlg->m_nConnectState == CONNSTATE_CONNECTED; }));
    ASSERT_TRUE(window.WaitUntil([&] { return window.dlg->m_nConnectState == CONNSTATE_IDLE; }));
    ASSERT_EQ(GetTrafficHistory().Records().size(), records + 1);
    EXPECT_GE(GetTrafficHistory().Records().back().dwReceived, settings.volumeBytes);
    EXPECT_EQ(window.Text(IDC_STATUS), "Data allowance used up");
    QStringList told;
    for (const std::string& notification : window.desktop.notifications) {
        if (notification.starts_with("Data allowance")) {
            told << QString::fromStdString(notification.substr(0, notification.find(':')));
        }
    }
    EXPECT_EQ(told, (QStringList{"Data allowance nearly used up", "Data allowance used up"}));
}
