#!/usr/bin/python3
# A Secret Service that never answers, as a keyring does that waits on a prompt nobody answers,
# or that hung: it owns the keyring's name on the session bus, prints "asked" when the first
# call comes, and replies to nothing.
import sys

import dbus
import dbus.lowlevel
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
told = False


def swallow(connection, message):
    global told
    if isinstance(message, dbus.lowlevel.MethodCallMessage) and not told:
        told = True
        print("asked", flush=True)
    return dbus.lowlevel.HANDLER_RESULT_HANDLED


bus.add_message_filter(swallow)
if bus.request_name("org.freedesktop.secrets") != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
    sys.exit(1)
print("ready", flush=True)
GLib.MainLoop().run()
