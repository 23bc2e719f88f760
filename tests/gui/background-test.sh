#!/usr/bin/env bash
# The program as the desktop starts it: qp715-manager --background --simulate under Xvfb and
# openbox, with a StatusNotifierItem host (tests/gui/sni-watcher.py) and a desktop notification
# service of the test's own (tests/gui/notification-server.py) on a session bus of its own, and
# els62-sim, started and ended by the test, as the stick plugged in and pulled out.
#   Without the stick it waits: no window, no box, the tray's no-modem picture and tip. The box
#   "Start with the desktop" writes a valid autostart entry that starts it in the background, and
#   removes it. Plugged in, the stick is taken and Auto Start connects; disconnected and pulled
#   out, the program waits again; plugged in again, it connects again; pulled out while
#   connected, the drop is told. Each connection and the drop is told once, in order. The
#   notifications' submenu switches a kind off in the settings; the menu's Exit ends it. Started
#   again with a small data allowance and the hang-up at its limit, on a stick whose connection
#   receives 1 MB a second: the warning and the limit are told once each, and the program hangs
#   up by itself, leaving one record.
# Usage: background-test.sh PATH-TO-qp715-manager PATH-TO-els62-sim. Exits 77 (skipped) only when
# tools are absent.
set -euo pipefail
manager=$1
simulator=$2
here=$(cd "$(dirname "$0")" && pwd)

. "$here/desktop-session.sh"
require_tools Xvfb openbox xdotool xwininfo xprop dbus-run-session \
    dbus-update-activation-environment desktop-file-validate
desktop_session "$0" "$@"

eval "$(printf "\n" | gnome-keyring-daemon --unlock --components=secrets)" >/dev/null

start_display
start_window_manager
start_item_host

notifications="$XDG_RUNTIME_DIR/notifications"
"$here/notification-server.py" >"$notifications" &
pids+=($!)
wait_until "the notification service starts" grep -qx ready "$notifications"
told() { grep '^notify ' "$notifications" | sed 's/^notify //'; }

# Auto Start is on, as the user left it.
settings="$XDG_CONFIG_HOME/Tolvane QP-715 Manager/qp715-manager.conf"
mkdir -p "$(dirname "$settings")"
printf '[CONFIG]\nAUTOCONNECT=YES\n' >"$settings"

"$manager" --background --simulate &
first=$!
pids+=("$first")
registered=$(answer)
[[ $registered == "registered "* ]] || fail "no item registers: $registered"
tip() { answer show; }
waiting() { [[ "$(tip)" == *"No modem: plug the QP-715 in"* ]]; }
waiting || fail "the tray does not say that the program waits for the modem: $(tip)"
no_modem_picture=$(tip | awk '{ print $2 }')
nothing_in_view() { [ -z "$(xdotool search --onlyvisible --classname '^qp715-manager$')" ]; }
nothing_in_view || fail "a window or box shows while the program waits"
running "$first" || fail "the program ended without the modem"
echo "without the modem the program waits in the tray"

# The box "Start with the desktop", in the tray's menu.
entry="$XDG_CONFIG_HOME/autostart/qp715-manager.desktop"
answer click "Start with the desktop" >/dev/null
wait_until "the box writes the autostart entry" test -f "$entry"
said=$(desktop-file-validate "$entry" 2>&1) || fail "the entry is not valid: $said"
[ -z "$said" ] || fail "desktop-file-validate says: $said"
grep -qx "Exec=$manager --background" "$entry" || fail "the entry starts $(grep '^Exec=' "$entry")"
[[ "$(answer menu)" == *"[x] Start with the desktop"* ]] || fail "the box is not checked"
answer click "Start with the desktop" >/dev/null
wait_until "the box removes the autostart entry" test ! -e "$entry"
echo "the box writes a valid autostart entry and removes it"

plug_in() {
    "$simulator" >/dev/null &
    stick=$!
    pids+=("$stick")
}
pull_out() {
    kill "$stick"
    wait "$stick" || true
}
connected_to() { [ "$(told | grep -c '^Connected to Telekom.de|$')" -eq "$1" ]; }

plug_in
wait_until "the stick is taken and Auto Start connects" connected_to 1
[ "$(tip | awk '{ print $2 }')" != "$no_modem_picture" ] || fail "the tray still shows no modem"
echo "the stick plugged in is taken and connected"

# Disconnect in the window (its first control has the focus), then pull the stick out.
[ "$(answer activate)" = activated ] || fail "the item cannot be activated"
wait_until "the window comes" xdotool search --onlyvisible --name '^Pelorin\.1\.0\.0$'
window=$(xdotool search --onlyvisible --name '^Pelorin\.1\.0\.0$' | head -1)
history="$XDG_DATA_HOME/qp715-manager/History"
xdotool windowfocus --sync "$window" key space
wait_until "Disconnect leaves the connection's record" test -s "$history"
pull_out
wait_until "the stick pulled out while idle leaves the program waiting" waiting
running "$first" || fail "the program ended when the stick was pulled out"
echo "pulled out while idle, the program waits again"

plug_in
wait_until "the stick plugged in again connects again" connected_to 2
pull_out
wait_until "the drop is told" grep -q '^notify The connection dropped; reconnecting|$' \
    "$notifications"
expected=$'Connected to Telekom.de|\nConnected to Telekom.de|\nThe connection dropped; reconnecting|'
[ "$(told)" = "$expected" ] || fail "the notifications are: $(told)"
waiting || fail "the tray does not say that the modem is gone"
echo "each connection and the drop are told once"

[ "$(answer submenu Notifications)" = \
    "submenu [x] When connected|[x] When the connection drops|[x] When a message arrives|[x] When the data allowance runs low" ] ||
    fail "the notifications' submenu is $(answer submenu Notifications)"
answer click "Notifications/When connected" >/dev/null
wait_until "the switch is kept in the settings" grep -qx "NOTIFYCONNECTED=NO" "$settings"
[ "$(answer submenu Notifications)" = \
    "submenu [ ] When connected|[x] When the connection drops|[x] When a message arrives|[x] When the data allowance runs low" ] ||
    fail "the switch does not show: $(answer submenu Notifications)"
echo "a kind of notification is switched off in the settings"

answer click Exit >/dev/null
wait_until "the program ends" ended "$first"
status=0
wait "$first" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with $status"
echo "the program ends"

# A data allowance of 4 MB, warned at half, hung up at the limit; Auto Start connects.
sed -i '/^\[CONFIG\]$/a ALLOWANCE=1\nALLOWANCEBYTES=4194304\nALLOWANCEWARNING=50\nALLOWANCEHANGUP=1' \
    "$settings"
records=$(grep -c . "$history")
scenario="$XDG_RUNTIME_DIR/rates.scn"
printf 'rates 1048576 0\n' >"$scenario"
"$simulator" "$scenario" >/dev/null &
stick=$!
pids+=("$stick")
"$manager" --background --simulate &
second=$!
pids+=("$second")
answer >/dev/null  # its item registers
records_are() { [ "$(grep -c . "$history")" -eq "$1" ]; }
wait_until "the limit is reached and the connection hung up with its record" \
    records_are $((records + 1))
allowance_told() { told | grep '^Data allowance' | sed 's/:.*//'; }
[ "$(allowance_told)" = $'Data allowance nearly used up\nData allowance used up' ] ||
    fail "the allowance's notifications are: $(told)"
running "$second" || fail "the program ended at the limit"
echo "the warning and the limit are told once each, and the program hangs up at the limit"

answer click Exit >/dev/null
wait_until "the program ends" ended "$second"
echo "the program ends again"
