/*
 * Sends a desktop notification as a single D-Bus method call, built anew for each notification.
 */
#include "ui/qt/DBusNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

void CDBusNotifier::Notify(const std::string& summary, const std::string& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus, nothing is sent and nothing is reported.
    if (!bus.isConnected()) {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                                       "/org/freedesktop/Notifications",
                                                       "org.freedesktop.Notifications", "Notify");
    // The desktop entry's name lets the desktop show the program's name and icon with it.
    const QVariantMap hints{{"desktop-entry", QString("qp715-manager")}};
    // The arguments in Notify's order: app name; replaces id 0, for a new notification; icon name;
    // summary; body; no actions; hints; and -1 for the server's default timeout.
    call << QString("QP-715 Manager") << 0u << QString("qp715-manager")
         << QString::fromStdString(summary) << QString::fromStdString(body) << QStringList()
         << hints << -1;
    bus.send(call);
}
