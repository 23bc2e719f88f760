#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

// SIGTERM, SIGINT and SIGHUP (a logout, kill, Ctrl-C in the terminal) as a Qt signal on the
// window's thread, so that the program ends the window's way: a live connection is hung up and
// its record written. The handler only writes a byte into a pipe that Qt's loop watches.
class CTermSignals : public QObject {
    Q_OBJECT

  public:
    CTermSignals();
    ~CTermSignals() override;
    CTermSignals(const CTermSignals&) = delete;
    CTermSignals& operator=(const CTermSignals&) = delete;

  signals:
    void Received();

  private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};
