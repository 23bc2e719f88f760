#!/usr/bin/python3
# A notification area of the StatusNotifierItem kind, as small as a test needs: it owns
# org.kde.StatusNotifierWatcher on the session bus, says that a host is there, and prints a line
# for each item that registers ("registered SERVICE PATH"). Commands on stdin, one a line, act on
# the last item as a host does and print one line each:
#   show              "icon SUM tooltip TEXT": a checksum of the item's pictures, its tooltip
#   activate          the host's left click ("activated")
#   menu              the entries of the item's menu, as "menu Show|History|-|[x] Check|Sub>|..."
#                     ("-" a separator, "[x] "/"[ ] " a check box and its mark, ">" a submenu)
#   submenu LABEL     the entries of that submenu, as "submenu ..." in the same form
#   click PATH        clicks that entry, "Label" or "Submenu/Label" ("clicked PATH")
import sys
import zlib

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
# Qt reads the watcher's properties through its introspection data, so they are declared here.
INTROSPECTION = """<node>
 <interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
 </interface>
 <interface name="org.freedesktop.DBus.Properties">
  <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/>
   <arg type="v" direction="out"/></method>
  <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
 </interface>
 <interface name="org.freedesktop.DBus.Introspectable">
  <method name="Introspect"><arg type="s" direction="out"/></method>
 </interface>
</node>"""

DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()


class Watcher(dbus.service.Object):
    def __init__(self):
        self.items = []
        super().__init__(bus, "/StatusNotifierWatcher")

    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, out_signature="s")
    def Introspect(self):
        return INTROSPECTION

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # An item names either its bus name or its object path.
        path = service if service.startswith("/") else "/StatusNotifierItem"
        name = sender if service.startswith("/") else service
        self.items.append((name, path))
        print("registered", name, path, flush=True)
        self.StatusNotifierItemRegistered(name + path)

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    def properties(self):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(
                [n + p for n, p in self.items], signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.properties()[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.properties()


watcher = Watcher()
if bus.request_name(WATCHER) != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
    sys.exit(1)
print("ready", flush=True)


def item():
    name, path = watcher.items[-1]
    return bus.get_object(name, path)


def menu_entries(parent=0):
    """The entries of the menu (0) or of one of its submenus: (id, label, text), the label as
    `menu` prints it. Asks the item to bring its marks up to date first, as a host does before
    it shows a menu."""
    obj = item()
    menu_path = obj.Get(ITEM, "Menu", dbus_interface=dbus.PROPERTIES_IFACE)
    menu = bus.get_object(watcher.items[-1][0], menu_path)
    try:
        menu.AboutToShow(dbus.Int32(parent), dbus_interface=MENU)
    except dbus.DBusException:
        pass
    _, layout = menu.GetLayout(parent, -1, dbus.Array([], signature="s"), dbus_interface=MENU)
    entries = []
    for child in layout[2]:
        ident, props = child[0], child[1]
        if props.get("visible", True) is False:
            continue
        text = str(props.get("label", "")).replace("&", "")
        if props.get("type") == "separator":
            label = "-"
        elif props.get("toggle-type") == "checkmark":
            label = ("[x] " if props.get("toggle-state") == 1 else "[ ] ") + text
        elif props.get("children-display") == "submenu":
            label = text + ">"
        else:
            label = text
        entries.append((ident, label, text))
    return menu, entries


def find(path):
    """The menu and the id of the entry at "Label" or "Submenu/Label"; None when there is none."""
    parent = 0
    *submenus, last = path.split("/")
    for name in submenus:
        _, entries = menu_entries(parent)
        parent = next((i for i, _, text in entries if text == name), None)
        if parent is None:
            return None, None
    menu, entries = menu_entries(parent)
    return menu, next((i for i, _, text in entries if text == last), None)


def command(line):
    words = line.split(None, 1)
    if not words or not watcher.items:
        print("no item", flush=True)
        return
    if words[0] == "show":
        props = item().GetAll(ITEM, dbus_interface=dbus.PROPERTIES_IFACE)
        pictures = b"".join(bytes(p[2]) for p in props.get("IconPixmap", []))
        tip = props.get("ToolTip")
        text = " | ".join(str(part) for part in tip[2:]) if tip else ""
        print("icon %08x tooltip %s" % (zlib.crc32(pictures), text.replace("\n", " / ")),
              flush=True)
    elif words[0] == "activate":
        item().Activate(0, 0, dbus_interface=ITEM)
        print("activated", flush=True)
    elif words[0] == "menu":
        _, entries = menu_entries()
        print("menu " + "|".join(label for _, label, _ in entries), flush=True)
    elif words[0] == "submenu":
        _, ident = find(words[1])
        _, entries = menu_entries(ident) if ident is not None else (None, [])
        print("submenu " + "|".join(label for _, label, _ in entries), flush=True)
    elif words[0] == "click":
        menu, ident = find(words[1])
        if ident is not None:
            menu.Event(ident, "clicked", dbus.Int32(0), dbus.UInt32(0), dbus_interface=MENU)
        print("clicked " + words[1], flush=True)


def on_input(source, condition):
    line = source.readline()
    if not line:
        loop.quit()
        return False
    try:
        command(line.strip())
    except dbus.DBusException as error:
        print("failed " + error.get_dbus_name(), flush=True)
    return True


loop = GLib.MainLoop()
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
loop.run()
