#pragma once

#include <QAbstractNativeEventFilter>
#include <QDBusServiceWatcher>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <memory>

#include "ui/UmbrixView.h"
#include "ui/UmbrixWindow.h"

// The notification area through QSystemTrayIcon (StatusNotifierItem or XEmbed, whichever the
// desktop offers). The icon's main action (a double click, or a StatusNotifierItem host's
// activation) and the menu's commands go to the window.
//
// Qt picks the kind of icon once per process, when the first icon is made: so the icon is made
// only once a notification area is there. Until then the area watches for one as the desktop
// announces it (no polling): the StatusNotifierWatcher's name and its host's registration on
// the session bus, and the XEmbed tray manager's selection (its MANAGER message on the root
// window); the window hears of it (OnTrayAreaAppeared).
class CQtTrayArea : public QObject, public ITrayArea, public QAbstractNativeEventFilter {
    Q_OBJECT

  public:
    CQtTrayArea();
    ~CQtTrayArea() override;
    void SetWindow(IUmbrixWindow* window) { m_window = window; }

    bool Available() override;
    void Add(int iconId) override;
    void Modify(int iconId) override;
    void SetToolTip(const std::string& text) override;
    void Remove() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The icon; null until a notification area has been there.
    QSystemTrayIcon* Icon() { return m_icon.get(); }
    QMenu& Menu() { return m_menu; }
    int Picture() const { return m_picture; }

  private slots:
    // A notification area has been announced.
    void Appeared();

  private:
    // Whether a StatusNotifierItem host is registered with the session's watcher.
    bool StatusNotifierHost();
    // Whether an XEmbed tray manager owns the screen's selection.
    bool XEmbedTray();

    std::unique_ptr<QSystemTrayIcon> m_icon;
    QMenu m_menu;
    IUmbrixWindow* m_window = nullptr;
    int m_picture = 0;
    std::string m_tip;
    bool m_bStatusNotifier = false;  // the icon's host is a StatusNotifierItem one
    QDBusServiceWatcher m_watcherName;
    unsigned m_trayAtom = 0;     // _NET_SYSTEM_TRAY_S<screen>; 0 without X
    unsigned m_managerAtom = 0;  // MANAGER
    bool m_bFiltering = false;   // the native event filter is installed
};
