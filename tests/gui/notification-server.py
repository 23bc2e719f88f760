#!/usr/bin/python3
# A desktop notification service as small as a test needs: it owns org.freedesktop.Notifications
# on the session bus, prints "ready", then one line "notify SUMMARY|BODY" for each notification
# it is sent, in the order they come.
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"

DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()


class Server(dbus.service.Object):
    def __init__(self):
        self.count = 0
        super().__init__(bus, "/org/freedesktop/Notifications")

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        self.count += 1
        print("notify %s|%s" % (summary, body), flush=True)
        return dbus.UInt32(self.count)

    @dbus.service.method(NAME, out_signature="as")
    def GetCapabilities(self):
        return dbus.Array(["body"], signature="s")

    @dbus.service.method(NAME, out_signature="ssss")
    def GetServerInformation(self):
        return ("test", "qp715", "1", "1.2")

    @dbus.service.method(NAME, in_signature="u")
    def CloseNotification(self, ident):
        pass


server = Server()
if bus.request_name(NAME) != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
    sys.exit(1)
print("ready", flush=True)
GLib.MainLoop().run()
