/*
 * Looks for a notification area by two routes: a StatusNotifierItem host, asked about over the
 * session bus, and an XEmbed tray, found as the owner of the screen's tray selection on X11. The
 * watcher's name registering, its host-registered signal or a MANAGER client message on the root
 * window each lead to Appeared, which tells the attached window. The window then decides whether
 * to call Add. Add makes the icon and shows it, and it reapplies the tip that SetToolTip stored.
 * Nothing reaches the window before SetWindow.
 */
#include "ui/qt/QtTrayArea.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <cstdlib>
#include <string>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include "ui/ControlIds.h"
#include "ui/MyUmbrixDlg.h"
#include "ui/qt/CommandMenu.h"
#include "ui/qt/Icons.h"

namespace {

const QString kWatcher = "org.kde.StatusNotifierWatcher";
const QString kWatcherPath = "/StatusNotifierWatcher";

#if QT_CONFIG(xcb)
xcb_connection_t* XConnection() {
    // Either step yields null when there is no application object or the platform is not X11, and
    // then every XEmbed path is skipped.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, const std::string& name) {
    // With only_if_exists 0 the server creates the atom if it is missing; the reply is allocated
    // for the caller and freed here, and a failed request gives XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The X screen of the display the program runs on (":0.1" is screen 1).
int ScreenNumber() {
    const char* display = std::getenv("DISPLAY");
    const std::string name = display ? display : "";
    const std::size_t colon = name.rfind(':');
    // The search starts after the last colon, so dots in a host name are passed over:
    // "my.host:0.2" gives 2, while "host:10" has no dot and gives 0.
    const std::size_t dot = name.find('.', colon == std::string::npos ? 0 : colon);
    return dot == std::string::npos ? 0 : std::atoi(name.c_str() + dot + 1);
}

xcb_window_t RootWindow(xcb_connection_t* connection) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The roots iterator is stepped once per screen number; a number beyond the screens present
    // leaves rem at 0 and XCB_WINDOW_NONE is returned.
    for (int i = ScreenNumber(); i > 0 && screens.rem > 0; --i) {
        xcb_screen_next(&screens);
    }
    return screens.rem > 0 ? screens.data->root : xcb_window_t{XCB_WINDOW_NONE};
}
#endif

}  // namespace

CQtTrayArea::CQtTrayArea()
    : m_watcherName(kWatcher, QDBusConnection::sessionBus(),
                    QDBusServiceWatcher::WatchForRegistration) {
    // The menu is filled once; each command reads m_window when chosen, so a window set later is
    // the one that receives it.
    FillCommandMenu(m_menu, kTrayMenu, [this] { return m_window; });
    // A StatusNotifierItem host: the watcher's name comes, or a host registers with it.
    connect(&m_watcherName, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        // The watcher's name alone does not mean a host exists, so the host-registered property is
        // asked before the window is told.
        if (StatusNotifierHost()) {
            Appeared();
        }
    });
    // Covers a host that registers after the watcher is already on the bus, which the service
    // watcher above would not report.
    QDBusConnection::sessionBus().connect(kWatcher, kWatcherPath, kWatcher,
                                          "StatusNotifierHostRegistered", this, SLOT(Appeared()));
#if QT_CONFIG(xcb)
    // An XEmbed tray: its manager announces the selection it has taken to the root window.
    if (xcb_connection_t* connection = XConnection()) {
        // The per-screen tray selection of the system tray convention, for example
        // "_NET_SYSTEM_TRAY_S1" on screen 1.
        m_trayAtom = Atom(connection, "_NET_SYSTEM_TRAY_S" + std::to_string(ScreenNumber()));
        m_managerAtom = Atom(connection, "MANAGER");
        // The announcement reaches clients that listen to the root window's structure; Qt does,
        // and this keeps whatever else it listens to.
        const xcb_window_t root = RootWindow(connection);
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, root), nullptr);
        if (attributes) {
            // The structure-notify bit is ORed into this client's current mask rather than
            // replacing it.
            const std::uint32_t mask =
                attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(connection);
            std::free(attributes);
        }
        qGuiApp->installNativeEventFilter(this);
        // Remembered so that the destructor removes the filter only when it was installed.
        m_bFiltering = true;
    }
#endif
}

CQtTrayArea::~CQtTrayArea() {
    // The application object may already be gone when this object is destroyed.
    if (m_bFiltering && qGuiApp) {
        qGuiApp->removeNativeEventFilter(this);
    }
}

bool CQtTrayArea::StatusNotifierHost() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.interface() || !bus.interface()->isServiceRegistered(kWatcher)) {
        return false;
    }
    // As Qt asks before it takes the host: the watcher's IsStatusNotifierHostRegistered.
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcher, kWatcherPath,
                                                      "org.freedesktop.DBus.Properties", "Get");
    get << kWatcher << QString("IsStatusNotifierHostRegistered");
    // A blocking call with a 2000 ms timeout; an error reply or a timeout makes the answer false.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
    // Properties.Get returns the value wrapped in a QDBusVariant, so it is unwrapped before
    // toBool.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

bool CQtTrayArea::XEmbedTray() {
#if QT_CONFIG(xcb)
    xcb_connection_t* connection = XConnection();
    if (!connection || m_trayAtom == XCB_ATOM_NONE) {
        return false;
    }
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, m_trayAtom), nullptr);
    // A tray is present exactly when someone owns the selection; a failed request counts as no
    // tray.
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
#else
    return false;
#endif
}

bool CQtTrayArea::Available() {
    // Once the icon exists no probe is made, and m_bStatusNotifier keeps the value from the last
    // probe.
    if (m_icon) {
        return true;
    }
    // Stored for the activation handler, which treats a single click as the main action only on a
    // StatusNotifierItem host.
    m_bStatusNotifier = StatusNotifierHost();
    // Short-circuit: the X server is not asked when a StatusNotifierItem host answered.
    return m_bStatusNotifier || XEmbedTray();
}

void CQtTrayArea::Appeared() {
    // Nothing happens once the icon exists or while no window is attached.
    if (!m_icon && m_window) {
        m_window->OnTrayAreaAppeared();  // which adds the icon when it finds the area there
    }
}

bool CQtTrayArea::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#if QT_CONFIG(xcb)
    // Every path returns false, so Qt still handles each event itself.
    if (eventType != "xcb_generic_event_t" || m_icon) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks events sent by another client through SendEvent; it is masked off so that
    // the manager's broadcast matches.
    if ((event->response_type & ~0x80) == XCB_CLIENT_MESSAGE) {
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        // In a MANAGER message the second 32-bit item is the selection just taken, which must be
        // this screen's tray selection.
        if (client->type == m_managerAtom && client->format == 32 &&
            client->data.data32[1] == m_trayAtom) {
            // After Qt has seen the message too: the icon is made in the window's own time.
            QMetaObject::invokeMethod(this, &CQtTrayArea::Appeared, Qt::QueuedConnection);
        }
    }
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    return false;
}

void CQtTrayArea::Add(int iconId) {
    if (!m_icon) {
        // The icon is made on the first Add only; later calls reuse it and show it again.
        m_icon = std::make_unique<QSystemTrayIcon>();
        m_icon->setContextMenu(&m_menu);
        connect(m_icon.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // A StatusNotifierItem host has no double click: its activation (a click, as
                    // a rule) asks for the item's main action, which the double click is here.
                    const bool main = reason == QSystemTrayIcon::DoubleClick ||
                                      (reason == QSystemTrayIcon::Trigger && m_bStatusNotifier);
                    if (main && m_window) {
                        m_window->OnTrayNotify(WM_LBUTTONDBLCLK);
                    }
                });
    }
    // Cleared so that Modify below sets the picture for any nonzero iconId, even the one last
    // shown.
    m_picture = 0;
    Modify(iconId);
    m_icon->setToolTip(QString::fromStdString(m_tip));
    m_icon->show();
}

void CQtTrayArea::Modify(int iconId) {
    // An unchanged id makes no setIcon call; with no icon yet the id is not stored.
    if (m_icon && iconId != m_picture) {
        m_picture = iconId;
        m_icon->setIcon(TrayPicture(iconId));
    }
}

void CQtTrayArea::SetToolTip(const std::string& text) {
    // Stored so that Add applies the tip when the icon is made or shown again later.
    m_tip = text;
    if (m_icon) {
        m_icon->setToolTip(QString::fromStdString(text));
    }
}

void CQtTrayArea::Remove() {
    if (m_icon) {
        // The icon is only hidden and kept, so Available still answers true and a later Add shows
        // the same icon.
        m_icon->hide();
    }
}
