#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>
#include <string>

// One copy of the program per user session: the first copy holds a lock file in the user's
// runtime folder and listens on a local socket beside it; a later copy finds the lock taken
// and asks the first, through the socket, to bring its window to the front. The lock of a copy
// that was killed is taken over (its process is gone). The folder is the user's alone (see
// UserRuntimeFolder): a lock elsewhere would not be found by a copy started from another
// folder, and a socket name that another user can take would answer for a copy of theirs.
class CSingleInstance : public QObject {
    Q_OBJECT

  public:
    // The files live in folder (the user's runtime folder when empty).
    explicit CSingleInstance(const QString& folder = {});

    enum class Role {
        First,     // this copy runs; other copies' requests arrive as ActivateRequested
        Other,     // another copy runs and has been asked to come to the front
        Unknown,   // neither the lock nor the other copy could be had
        NoFolder,  // no folder of the user's alone to meet in: Reason() says why
    };
    Role Claim();
    const std::string& Reason() const { return m_reason; }

  signals:
    void ActivateRequested();

  private:
    std::string m_reason;
    QString m_lockPath;
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};
