#include "ui/qt/QtTrayArea.h"

#include "ui/ControlIds.h"
#include "ui/MyUmbrixDlg.h"
#include "ui/qt/Icons.h"

CQtTrayArea::CQtTrayArea() {
    m_menu.addAction("Show", this, [this] { Command(ID_TRAY_SHOW); });
    m_menu.addAction("History", this, [this] { Command(ID_TRAY_HISTORY); });
    m_menu.addSeparator();
    m_menu.addAction("Exit", this, [this] { Command(ID_TRAY_EXIT); });
    m_icon.setContextMenu(&m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick && m_window) {
                    m_window->OnTrayNotify(WM_LBUTTONDBLCLK);
                }
            });
}

void CQtTrayArea::Command(int id) {
    if (m_window) {
        m_window->OnCommand(id);
    }
}

bool CQtTrayArea::Available() {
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
