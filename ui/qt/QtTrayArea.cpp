#include "ui/qt/QtTrayArea.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include "ui/ControlIds.h"
#include "ui/MyUmbrixDlg.h"
#include "ui/qt/CommandMenu.h"
#include "ui/qt/Icons.h"

CQtTrayArea::CQtTrayArea() {
    FillCommandMenu(m_menu, kTrayMenu, [this](int id) {
        if (m_window) {
            m_window->OnCommand(id);
        }
    });
    m_icon.setContextMenu(&m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A StatusNotifierItem host has no double click: its activation (a click, as a
                // rule) asks for the item's main action, which the double click is here.
                const bool main = reason == QSystemTrayIcon::DoubleClick ||
                                  (reason == QSystemTrayIcon::Trigger && m_bStatusNotifier);
                if (main && m_window) {
                    m_window->OnTrayNotify(WM_LBUTTONDBLCLK);
                }
            });
}

bool CQtTrayArea::Available() {
    // Qt takes a StatusNotifierItem host where the session has one, an XEmbed tray otherwise.
    const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    m_bStatusNotifier = bus && bus->isServiceRegistered("org.kde.StatusNotifierWatcher");
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void CQtTrayArea::Add(int iconId) {
    Modify(iconId);
    m_icon.show();
}

void CQtTrayArea::Modify(int iconId) {
    if (iconId != m_picture) {
        m_picture = iconId;
        m_icon.setIcon(TrayPicture(iconId));
    }
}

void CQtTrayArea::SetToolTip(const std::string& text) {
    m_icon.setToolTip(QString::fromStdString(text));
}

void CQtTrayArea::Remove() {
    m_icon.hide();
}
