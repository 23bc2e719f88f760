#pragma once

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <map>

#include "ui/MessageLoop.h"
#include "ui/UmbrixView.h"
#include "ui/UmbrixWindow.h"

class CHistoryWnd;
class CMessagesWnd;
class QTimer;

// The main window (dialog 102) on Qt: a tool window titled "Pelorin.1.0.0" without a taskbar
// entry or minimise, maximise and close boxes (a normal window with a taskbar entry, close and
// minimise boxes where the desktop has no notification area), its controls placed from the
// template in dialog units for the screen's resolution. It draws what the window's behaviour
// (CMyUmbrixDlg) sets, forwards the user's actions to it, runs its timers, and hands it the message
// loop's messages on the Qt thread whenever another thread posts one.
class CQtUmbrixView : public QWidget, public IUmbrixView {
    Q_OBJECT

  public:
    CQtUmbrixView();
    ~CQtUmbrixView() override;

    // The loop's posts wake Qt's loop (a queued call, no polling). Before any other thread posts.
    void AttachLoop(CMessageLoop& loop);
    // The behaviour that handles the messages and actions; messages queued before wait for it.
    void SetWindow(IUmbrixWindow* window);

    QWidget* Control(int id) const;
    bool TimerRuns(int id) const;
    CHistoryWnd* History() const;
    CMessagesWnd* Messages() const;
    bool IsEnded() const { return m_bEnded; }

    void SetText(int id, const std::string& text) override;
    std::string GetText(int id) override;
    void SetTextStyle(int id, const TextStyle& style) override;
    void ShowControl(int id, bool shown) override;
    void EnableControl(int id, bool enabled) override;
    bool IsChecked(int id) override;
    void SetChecked(int id, bool checked) override;
    double DpiX() override;
    double DpiY() override;
    ScreenRect AvailableArea() override;
    std::optional<ScreenRect> Taskbar() override;
    ScreenRect WindowRect() override;
    void ResizeWindow(int width, int height) override;
    void MoveWindow(int x, int y) override;
    void ShowWindow(bool shown) override;
    bool IsWindowShown() override;
    bool IsMinimized() override;
    void Activate() override;
    void Restore() override;
    bool TrackPointerLeave() override;
    void SetNormalWindow(bool normal) override;
    void SetTimer(int id, int periodMs) override;
    void KillTimer(int id) override;
    void MessageBox(const std::string& text, const std::string& caption) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    std::optional<std::string> AskPin(std::optional<int> attemptsLeft, bool refused) override;
    std::optional<PukEntry> AskPuk(std::optional<int> attemptsLeft) override;
    std::optional<AllowanceEntry> AskAllowance(const AllowanceEntry& shown) override;
    void ShowAbout() override;
    void ShowHistory() override;
    void ShowMessages(CMessagesWindow& window) override;
    void ShowNotice(const std::string& text, const std::string& caption) override;
    void EndDialog() override;

  signals:
    // The window's life has ended: the program ends with it.
    void Ended();
    // The messages queued at a wake-up have been handled (for whoever waits on the window).
    void MessagesDispatched();

  protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void BuildControls();
    // Applies the outer size again once the window manager's frame is known or has changed.
    void KeepOuterSize();
    void DispatchMessages();

    IUmbrixWindow* m_window = nullptr;
    CMessageLoop* m_loop = nullptr;
    std::atomic<bool> m_bWakePending{false};
    std::map<int, QWidget*> m_controls;
    std::map<int, QTimer*> m_timers;
    QPointer<CHistoryWnd> m_history;
    QPointer<CMessagesWnd> m_messages;
    bool m_bEnded = false;
    QSize m_outerSize;  // as the window asked for it, frame included
};
