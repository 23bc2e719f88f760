#include "ui/qt/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>

#include "base/posix/PrivateFolder.h"

namespace {

constexpr char kActivate[] = "activate\n";
// How long a second copy waits for the first, which may itself be starting.
constexpr int kWaitForFirstMs = 5000;

}  // namespace

CSingleInstance::CSingleInstance(const QString& folder) {
    QString dir = folder;
    if (dir.isEmpty()) {
        const std::filesystem::path runtime = UserRuntimeFolder();
        if (OpenPrivateFolder(runtime, true, &m_reason).Valid()) {
            dir = QString::fromStdString(runtime.string());
        }
    }
    m_lockPath = QDir(dir).filePath("qp715-manager.lock");
    m_socketPath = QDir(dir).filePath("qp715-manager.socket");
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // Never stale by age: a copy that runs for weeks keeps its lock. A lock whose process is
    // gone is stale at once.
    m_lock->setStaleLockTime(0);
}

CSingleInstance::Role CSingleInstance::Claim() {
    if (!m_reason.empty()) {
        return Role::NoFolder;
    }
    const QDeadlineTimer deadline(kWaitForFirstMs);
    while (true) {
        if (m_lock->tryLock(0)) {
            // A socket left by a killed copy is ours to replace: we hold the lock.
            QLocalServer::removeServer(m_socketPath);
            m_server.setSocketOptions(QLocalServer::UserAccessOption);
            if (!m_server.listen(m_socketPath)) {
                return Role::Unknown;
            }
            connect(&m_server, &QLocalServer::newConnection, this, [this] {
                while (QLocalSocket* socket = m_server.nextPendingConnection()) {
                    connect(socket, &QLocalSocket::disconnected, socket,
                            &QLocalSocket::deleteLater);
                    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                        if (socket->readAll().startsWith(kActivate)) {
                            emit ActivateRequested();
                        }
                    });
                }
            });
            return Role::First;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            return Role::Unknown;  // no runtime directory, or no permission
        }
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            socket.write(kActivate);
            socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
            socket.disconnectFromServer();
            return Role::Other;
        }
        if (deadline.hasExpired()) {
            return Role::Unknown;
        }
        // The first copy holds the lock but does not listen yet: it is starting.
        QThread::msleep(100);
    }
}
