#pragma once

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>

// Runs Qt's loop until the condition holds after one of the sender's signals; false when the
// generous bound passes first.
template <typename Sender, typename Signal>
bool WaitFor(Sender* sender, Signal signal, const std::function<bool()>& condition,
             std::chrono::milliseconds bound = std::chrono::seconds(30)) {
    if (condition()) {
        return true;
    }
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(sender, signal, &loop, [&] {
        if (condition()) {
            loop.quit();
        }
    });
    deadline.start(bound);
    loop.exec();
    return condition();
}

// Calls act with each top-level widget of the given object name as it is shown: for driving the
// modal dialogs that the window opens from inside its handlers. Acts after the show has ended.
class CDialogDriver : public QObject {
  public:
    CDialogDriver(QString objectName, std::function<void(QWidget*)> act)
        : m_name(std::move(objectName)), m_act(std::move(act)) {
        qApp->installEventFilter(this);
    }
    ~CDialogDriver() override { qApp->removeEventFilter(this); }

    int shown = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            watched->objectName() == m_name && static_cast<QWidget*>(watched)->isWindow()) {
            ++shown;
            auto* widget = static_cast<QWidget*>(watched);
            QTimer::singleShot(0, widget, [this, widget] { m_act(widget); });
        }
        return false;
    }

  private:
    QString m_name;
    std::function<void(QWidget*)> m_act;
};
