#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include "ui/UmbrixView.h"
#include "ui/UmbrixWindow.h"

// The notification area through QSystemTrayIcon (StatusNotifierItem or XEmbed, whichever the
// desktop offers). The icon's main action (a double click, or a StatusNotifierItem host's
// activation) and the menu's commands go to the window.
class CQtTrayArea : public QObject, public ITrayArea {
    Q_OBJECT

  public:
    CQtTrayArea();
    void SetWindow(IUmbrixWindow* window) { m_window = window; }

    bool Available() override;
    void Add(int iconId) override;
    void Modify(int iconId) override;
    void SetToolTip(const std::string& text) override;
    void Remove() override;

    QSystemTrayIcon& Icon() { return m_icon; }
    QMenu& Menu() { return m_menu; }
    int Picture() const { return m_picture; }

  private:
    QSystemTrayIcon m_icon;
    QMenu m_menu;
    IUmbrixWindow* m_window = nullptr;
    int m_picture = 0;
    bool m_bStatusNotifier = false;  // the host is a StatusNotifierItem one
};
