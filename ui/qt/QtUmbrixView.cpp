/*
 * Builds the main window in Qt from MainDialogTemplate, scaling its dialog-unit coordinates by the
 * screen's DPI and keeping each control under its template id. The view calls that take an id look
 * up that map and quietly skip unknown ids or unsuitable widget kinds. User events, timers and
 * queued loop messages reach the behaviour through m_window only while one is attached. AttachLoop
 * and SetWindow together start dispatching, and SetWindow(nullptr) detaches before the behaviour
 * goes. EndDialog stops timers, closes the child windows, rejects any open dialog, hides the
 * window and emits Ended.
 */
#include "ui/qt/QtUmbrixView.h"

#include <functional>

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "ui/DialogTemplate.h"
#include "ui/MyUmbrixDlg.h"
#include "ui/qt/AboutDlg.h"
#include "ui/qt/AllowanceDlg.h"
#include "ui/qt/CommandMenu.h"
#include "ui/qt/CustomStatic.h"
#include "ui/qt/Fonts.h"
#include "ui/qt/HistoryWnd.h"
#include "ui/qt/Icons.h"
#include "ui/qt/MessagesWnd.h"
#include "ui/qt/PinDlg.h"
#include "ui/qt/PukDlg.h"

namespace {

using Kind = TemplateControl::Kind;

// A tool window: no taskbar entry, only a title bar (no close, minimise or maximise box).
constexpr Qt::WindowFlags kToolWindow = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
// A normal window of fixed size: a taskbar entry, a close box and a minimise box.
constexpr Qt::WindowFlags kNormalWindow = Qt::Window | Qt::CustomizeWindowHint |
                                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

}  // namespace

// It starts as a tool window; SetNormalWindow switches between the two flag sets.
CQtUmbrixView::CQtUmbrixView() : QWidget(nullptr, kToolWindow) {
    const DialogTemplate& dialog = MainDialogTemplate();
    setWindowTitle(QString::fromStdString(dialog.caption));
    setObjectName("MainWindow");
    setWindowIcon(ProgramIcon());
    // The font is scaled with the same units that place the controls, so text and geometry grow
    // together at higher DPI.
    const DialogUnits units = DialogUnits::ForDpi(DpiX(), DpiY());
    setFont(DialogFont(font(), units.baseX, units.baseY));
    BuildControls();
}

CQtUmbrixView::~CQtUmbrixView() {
    // The wake-up is cleared so the loop cannot queue a call to a destroyed view.
    if (m_loop) {
        m_loop->SetWakeUp(nullptr);
    }
}

void CQtUmbrixView::BuildControls() {
    const DialogUnits units = DialogUnits::ForDpi(DpiX(), DpiY());
    // The tab order follows the template order of tab-stop controls; each one is chained after the
    // previous one.
    QWidget* previousTab = nullptr;
    std::vector<QWidget*> groups;
    for (const TemplateControl& control : MainDialogTemplate().controls) {
        const QString text = QString::fromStdString(control.text);
        QWidget* widget = nullptr;
        switch (control.kind) {
            case Kind::PushButton:
                widget = new QPushButton(text, this);
                break;
            case Kind::CheckBox:
                widget = new QCheckBox(text, this);
                break;
            case Kind::GroupBox:
                widget = new QGroupBox(text, this);
                // Group boxes are collected here and lowered only after all controls exist.
                groups.push_back(widget);
                break;
            case Kind::Edit:
            case Kind::PasswordEdit: {
                auto* edit = new QLineEdit(this);
                if (control.kind == Kind::PasswordEdit) {
                    edit->setEchoMode(QLineEdit::Password);
                }
                widget = edit;
                break;
            }
            case Kind::Text: {
                // Plain text: a module's answer is never read as markup.
                auto* label = new QLabel(text, this);
                label->setTextFormat(Qt::PlainText);
                label->setAlignment((control.rightAligned ? Qt::AlignRight : Qt::AlignLeft) |
                                    Qt::AlignTop);
                widget = label;
                break;
            }
            case Kind::CustomText:
                widget = new CCustomStatic(this);
                break;
        }
        // Template coordinates are in dialog units; units.X and units.Y turn them into pixels for
        // this screen's DPI.
        widget->setGeometry(units.X(control.x), units.Y(control.y), units.X(control.width),
                            units.Y(control.height));
        // Named "control" plus the id, for example "control1001" for id 1001.
        widget->setObjectName(QString("control%1").arg(control.id));
        if (control.tabStop) {
            if (previousTab) {
                setTabOrder(previousTab, widget);
            }
            previousTab = widget;
        } else {
            widget->setFocusPolicy(Qt::NoFocus);
        }
        // A second control with the same id would replace the first in the map.
        m_controls[control.id] = widget;
    }
    // The group boxes frame the controls inside their area: beneath them.
    for (QWidget* group : groups) {
        // lower puts the box at the bottom of its siblings, so controls made before it are not
        // covered.
        group->lower();
    }
    // The custom texts in a size at which the template's captions fit their controls.
    std::vector<Caption> captions;
    for (const TemplateControl& control : MainDialogTemplate().controls) {
        if (control.kind == Kind::CustomText && !control.text.empty()) {
            const QSize size = m_controls.at(control.id)->size();
            captions.push_back({control.text, size.width(), size.height()});
        }
    }
    // One factor for all custom texts, chosen so that every caption fits its control.
    const double factor = CaptionFitFactor(captions);
    for (const auto& [id, widget] : m_controls) {
        if (auto* custom = qobject_cast<CCustomStatic*>(widget)) {
            custom->SetSizeFactor(factor);
        }
    }
    // The id must name a button in the template: at() throws for a missing id. m_window is checked
    // at click time, so clicks before SetWindow or after detaching do nothing.
    const auto clicked = [this](int id, std::function<void(IUmbrixWindow&)> handler) {
        connect(static_cast<QAbstractButton*>(m_controls.at(id)), &QAbstractButton::clicked, this,
                [this, handler = std::move(handler)] {
                    if (m_window) {
                        handler(*m_window);
                    }
                });
    };
    // Member function pointers are stored in std::function and called on the window the view holds
    // at click time.
    clicked(IDC_CONNECT, &IUmbrixWindow::OnBnClickedConnect);
    clicked(IDC_ADVANCE, &IUmbrixWindow::OnBnClickedAdvance);
    clicked(IDC_APPLY, &IUmbrixWindow::OnBnClickedApply);
    clicked(IDC_AUTO_START, &IUmbrixWindow::OnBnClickedAutoStart);
}

void CQtUmbrixView::AttachLoop(CMessageLoop& loop) {
    m_loop = &loop;
    // exchange returns the previous flag, so only the first post after a dispatch queues a call.
    // Three posts before it runs queue a single DispatchMessages call, which takes all three.
    loop.SetWakeUp([this] {
        // One queued call at a time: it takes every message queued when it runs.
        if (!m_bWakePending.exchange(true)) {
            QMetaObject::invokeMethod(this, &CQtUmbrixView::DispatchMessages, Qt::QueuedConnection);
        }
    });
}

void CQtUmbrixView::SetWindow(IUmbrixWindow* window) {
    m_window = window;
    if (!window) {
        // Deleting a null pointer does nothing, so a window that was never opened needs no check.
        delete m_messages;  // its behaviour is the window's, which goes
    }
    if (m_loop && window) {
        // Messages posted before a window was attached are dispatched now; the flag is set first
        // so that a post meanwhile does not queue a second call.
        m_bWakePending = true;
        QMetaObject::invokeMethod(this, &CQtUmbrixView::DispatchMessages, Qt::QueuedConnection);
    }
}

void CQtUmbrixView::DispatchMessages() {
    m_bWakePending = false;  // before taking the queue: a later post queues another call
    if (m_loop && m_window) {
        m_loop->DispatchPending([this](const WindowMessage& message) {
            // Checked again for each message, because a handler may detach the window in the
            // middle of the queue.
            if (m_window) {
                m_window->OnMessage(message);
            }
        });
    }
    // Emitted on every call, even when no window or loop let anything through.
    emit MessagesDispatched();
}

QWidget* CQtUmbrixView::Control(int id) const {
    const auto found = m_controls.find(id);
    // Unknown ids give null; qobject_cast of null is null, so the setters and getters below do
    // nothing for them.
    return found == m_controls.end() ? nullptr : found->second;
}

CHistoryWnd* CQtUmbrixView::History() const {
    return m_history;
}

CMessagesWnd* CQtUmbrixView::Messages() const {
    return m_messages;
}

bool CQtUmbrixView::TimerRuns(int id) const {
    const auto found = m_timers.find(id);
    return found != m_timers.end() && found->second->isActive();
}

void CQtUmbrixView::SetText(int id, const std::string& text) {
    QWidget* widget = Control(id);
    const QString value = QString::fromStdString(text);
    // Widget kinds outside this chain are ignored, and an unknown id changes nothing.
    if (auto* custom = qobject_cast<CCustomStatic*>(widget)) {
        custom->SetText(value);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(value);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(value);
    }
}

// An unknown id or an unlisted widget kind gives an empty string.
std::string CQtUmbrixView::GetText(int id) {
    QWidget* widget = Control(id);
    QString value;
    if (auto* custom = qobject_cast<CCustomStatic*>(widget)) {
        value = custom->Text();
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        value = label->text();
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        value = edit->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        value = button->text();
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        value = group->title();
    }
    return value.toStdString();
}

void CQtUmbrixView::SetTextStyle(int id, const TextStyle& style) {
    // Only custom texts take a style; the call is ignored for any other control.
    if (auto* custom = qobject_cast<CCustomStatic*>(Control(id))) {
        custom->SetStyle(style);
    }
}

void CQtUmbrixView::ShowControl(int id, bool shown) {
    if (QWidget* widget = Control(id)) {
        widget->setVisible(shown);
    }
}

void CQtUmbrixView::EnableControl(int id, bool enabled) {
    if (QWidget* widget = Control(id)) {
        widget->setEnabled(enabled);
    }
}

bool CQtUmbrixView::IsChecked(int id) {
    auto* button = qobject_cast<QAbstractButton*>(Control(id));
    return button && button->isChecked();
}

void CQtUmbrixView::SetChecked(int id, bool checked) {
    if (auto* button = qobject_cast<QAbstractButton*>(Control(id))) {
        button->setChecked(checked);
    }
}

double CQtUmbrixView::DpiX() {
    // The screen the window is on at the moment, so the values change when it moves to another
    // monitor.
    return screen()->logicalDotsPerInchX();
}

double CQtUmbrixView::DpiY() {
    return screen()->logicalDotsPerInchY();
}

ScreenRect CQtUmbrixView::AvailableArea() {
    const QRect area = screen()->availableGeometry();
    return {area.x(), area.y(), area.width(), area.height()};
}

std::optional<ScreenRect> CQtUmbrixView::Taskbar() {
    return std::nullopt;  // the desktop's work area leaves its panels out
}

ScreenRect CQtUmbrixView::WindowRect() {
    const QRect frame = frameGeometry();
    return {frame.x(), frame.y(), frame.width(), frame.height()};
}

void CQtUmbrixView::ResizeWindow(int width, int height) {
    // The size asked for is the outer one; the frame is known only once the window manager
    // has framed the shown window (then the size is applied again).
    m_outerSize = QSize(width, height);
    // The frame is outer geometry minus client geometry and is zero before the window manager
    // frames the window. A request for 300×200 with a 10×30 frame gives a 290×170 client; std::max
    // keeps each side at least 1.
    const QSize frame = frameGeometry().size() - geometry().size();
    setFixedSize(std::max(1, width - frame.width()), std::max(1, height - frame.height()));
}

void CQtUmbrixView::KeepOuterSize() {
    // Reapplied only when the outer size differs from the one requested, so a matching frame
    // causes no further resize.
    if (m_outerSize.isValid() && frameGeometry().size() != m_outerSize) {
        ResizeWindow(m_outerSize.width(), m_outerSize.height());
    }
}

void CQtUmbrixView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    KeepOuterSize();
}

void CQtUmbrixView::moveEvent(QMoveEvent* event) {
    // A window manager that frames the window moves it into the frame after it is shown.
    QWidget::moveEvent(event);
    KeepOuterSize();
}

void CQtUmbrixView::MoveWindow(int x, int y) {
    move(x, y);
}

void CQtUmbrixView::ShowWindow(bool shown) {
    setVisible(shown);
}

bool CQtUmbrixView::IsWindowShown() {
    return isVisible();
}

void CQtUmbrixView::SetNormalWindow(bool normal) {
    // New flags make a new native window, hidden: a window in view stays in view.
    const bool shown = isVisible();
    // kNormalWindow adds a taskbar entry and close and minimise boxes; kToolWindow removes them.
    setWindowFlags(normal ? kNormalWindow : kToolWindow);
    if (shown) {
        show();
    }
}

bool CQtUmbrixView::IsMinimized() {
    return isMinimized();
}

void CQtUmbrixView::Activate() {
    raise();
    activateWindow();
}

void CQtUmbrixView::Restore() {
    if (isMinimized()) {
        // Only the minimised bit is cleared; other state bits stay as they were.
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
}

bool CQtUmbrixView::TrackPointerLeave() {
    return true;  // Qt reports every leave of the window
}

void CQtUmbrixView::SetTimer(int id, int periodMs) {
    // Taking a reference inserts an empty slot for a new id, which is filled once. Timers belong
    // to the view and are reused, so a later call restarts the same timer with the new period.
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] {
            if (m_window) {
                m_window->OnTimer(id);
            }
        });
    }
    timer->start(periodMs);
}

void CQtUmbrixView::KillTimer(int id) {
    // An unknown id is ignored; the timer is stopped but kept for a later SetTimer.
    if (const auto found = m_timers.find(id); found != m_timers.end()) {
        found->second->stop();
    }
}

void CQtUmbrixView::MessageBox(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok, this);
    box.setObjectName("MessageBox");
    box.setTextFormat(Qt::PlainText);
    // Modal: exec runs a nested event loop and returns only when the box is closed.
    box.exec();
}

bool CQtUmbrixView::AskYesNo(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName("Question");
    box.setTextFormat(Qt::PlainText);
    // No is the default, so Enter answers no.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<std::string> CQtUmbrixView::AskPin(std::optional<int> attemptsLeft, bool refused) {
    // The dialog lives on the stack; the PIN is copied out before its destructor empties the edit.
    CPinDlg dialog(attemptsLeft, refused, this);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Pin().toStdString();
}

std::optional<PukEntry> CQtUmbrixView::AskPuk(std::optional<int> attemptsLeft) {
    CPukDlg dialog(attemptsLeft, this);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Only the PUK and the new PIN are returned; the repeated PIN is compared only inside the
    // dialog.
    return PukEntry{dialog.Puk().toStdString(), dialog.NewPin().toStdString()};
}

std::optional<AllowanceEntry> CQtUmbrixView::AskAllowance(const AllowanceEntry& shown) {
    CAllowanceDlg dialog(shown, this);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Entry();
}

void CQtUmbrixView::ShowAbout() {
    CAboutDlg(this).exec();
}

void CQtUmbrixView::ShowNotice(const std::string& text, const std::string& caption) {
    auto* box = new QMessageBox(QMessageBox::Information, QString::fromStdString(caption),
                                QString::fromStdString(text), QMessageBox::Ok, this);
    box->setObjectName("Notice");
    box->setTextFormat(Qt::PlainText);
    // Deleted when closed and not modal, so this method returns at once and the box stays on
    // screen without an owner in the view.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();  // takes its size
    // Beside the window, not over what it shows, where the screen has room on its left.
    const QRect window = frameGeometry();
    const QRect area = screen()->availableGeometry();
    // Example: the window's left edge at 500 and a box 300 wide give 190; on an area starting at 0
    // the box moves to x 190. A negative result leaves the box where Qt placed it.
    const int left = window.left() - box->frameGeometry().width() - 10;
    if (left >= area.left()) {
        // The top is kept within the available area even when the window reaches above it.
        box->move(left, std::max(area.top(), window.top()));
    }
}

void CQtUmbrixView::ShowHistory() {
    // The first call makes and fills the window; later calls refresh the open one. It deletes
    // itself when closed.
    if (!m_history) {
        m_history = new CHistoryWnd(this);
        m_history->setAttribute(Qt::WA_DeleteOnClose);
        m_history->ShowAll();
    } else {
        m_history->Refresh();
    }
    m_history->show();
    m_history->raise();
    m_history->activateWindow();
}

void CQtUmbrixView::ShowMessages(CMessagesWindow& window) {
    if (!m_messages) {
        // The behaviour is taken only when the window is made; later calls bring back the existing
        // window, whatever behaviour is passed.
        m_messages = new CMessagesWnd(window, this);
        m_messages->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_messages->show();
    m_messages->raise();
    m_messages->activateWindow();
}

void CQtUmbrixView::EndDialog() {
    // Set first, so the window manager's close is no longer passed to the window while tearing
    // down.
    m_bEnded = true;
    for (auto& [id, timer] : m_timers) {
        timer->stop();
    }
    if (m_history) {
        // close deletes the history window, since it has WA_DeleteOnClose.
        m_history->close();
    }
    delete m_messages;  // detached from the behaviour before the window goes
    // A box or dialog still open (the window was ended from outside while it waited for the
    // user) goes with the window, so that the handler that opened it returns.
    for (QDialog* dialog : findChildren<QDialog*>()) {
        if (dialog->isVisible()) {
            dialog->reject();
        }
    }
    hide();
    // Ended is emitted only after the window is hidden and its children are dealt with.
    emit Ended();
}

void CQtUmbrixView::closeEvent(QCloseEvent* event) {
    // The window manager's close: the window decides (it ends only through EndDialog).
    event->ignore();
    if (m_window && !m_bEnded) {
        m_window->OnCloseBox();
    }
}

void CQtUmbrixView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (m_window) {
            m_window->OnEscape();
        }
        // Escape is not passed on to QWidget, so the behaviour alone decides what it does.
        return;
    }
    QWidget::keyPressEvent(event);  // Enter ends nothing
}

void CQtUmbrixView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Minimising, restoring and other state changes all reach the behaviour as OnSize.
    if (event->type() == QEvent::WindowStateChange && m_window) {
        m_window->OnSize();
    }
}

void CQtUmbrixView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (m_window) {
        m_window->OnMouseMove();
    }
}

void CQtUmbrixView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (m_window) {
        m_window->OnMouseLeave();
    }
}

void CQtUmbrixView::contextMenuEvent(QContextMenuEvent* event) {
    // No system menu to extend on Linux: the About box, the History, the desktop's check boxes
    // and Exit are offered here.
    QMenu menu(this);
    menu.setObjectName("ContextMenu");
    // The same filler as the tray menu, with the context menu's set of commands; each command
    // reads m_window when chosen.
    FillCommandMenu(menu, kContextMenu, [this] { return m_window; });
    // exec blocks until a command is chosen or the menu is dismissed, and the menu is destroyed on
    // return.
    menu.exec(event->globalPos());
}
