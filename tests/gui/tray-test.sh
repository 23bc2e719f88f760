#!/usr/bin/env bash
# The program on a real desktop: qp715-manager on the simulator under Xvfb, with openbox as the
# window manager and, by MODE, the notification area it meets:
#   xembed  trayer: Escape and the window manager's close hide the window, a double click on the
#           icon shows it, a second start brings it to the front and ends, the menu's "Exit"
#           ends the program;
#   sni     a StatusNotifierItem host (tests/gui/sni-watcher.py): the item registers with the
#           program's picture and tooltip, the host's activation shows the window, its menu
#           ends the program;
#   none    no notification area: the window shows at once beside a notice that does not hold
#           it up and is told once, it is a normal window (taskbar entry, close box) that Escape
#           does not hide, and its close box ends the program;
#   late    trayer started once the program's window is up (a panel that comes after the
#           program at login): the icon docks, the window becomes the tool window that hides
#           into the tray by itself, and nothing is said or remembered about a missing one.
# Each run has its own home, runtime folder, display and session bus.
# Usage: tray-test.sh PATH-TO-qp715-manager MODE. Exits 77 (skipped) only when tools are absent.
set -euo pipefail
manager=$1
mode=$2
here=$(cd "$(dirname "$0")" && pwd)

. "$here/desktop-session.sh"
require_tools Xvfb openbox trayer xdotool wmctrl xwininfo xprop dbus-run-session \
    dbus-update-activation-environment
desktop_session "$0" "$@"

# An unlocked keyring on this test's own session bus, where a StatusNotifierItem host is seen by
# this program alone.
eval "$(printf "\n" | gnome-keyring-daemon --unlock --components=secrets)" >/dev/null

viewable() { xwininfo -id "$1" | grep -q IsViewable; }
hidden() { ! viewable "$1"; }

start_display
start_window_manager

start_manager() {
    "$manager" --simulate &
    first=$!
    pids+=("$first")
    wait_until "the window appears" has_window
    window=$(main_window)
}

# The window manager's close (its close box, or Alt+F4 in openbox), asked for this window by
# name rather than through the keyboard, whose focus a new window may have taken.
close_box() { wmctrl -i -c "$window"; }

hide_with_escape() {
    xdotool windowfocus --sync "$window" key Escape
    wait_until "Escape hides the window" hidden "$window"
}

expect_tool_window() {
    # A utility window of the program (taskbars leave it out), without the window manager's
    # close, minimise and maximise functions (Motif hints: functions move and resize only).
    xprop -id "$window" _NET_WM_WINDOW_TYPE | grep -q "_NET_WM_WINDOW_TYPE_UTILITY" ||
        fail "not a utility window"
    xprop -id "$window" WM_TRANSIENT_FOR | grep -q "window id" ||
        fail "not transient for the program's leader"
    xprop -id "$window" _MOTIF_WM_HINTS | grep -q "= 0x1, 0x6," ||
        fail "the window manager may offer close, minimise or maximise"
}

start_tray() {
    trayer --edge bottom --align right --widthtype request --height 24 --transparent false &
    pids+=($!)
    wait_until "trayer shows its panel" xdotool search --name '^panel$'
    panel=$(xdotool search --name '^panel$' | head -1)
}
# The icon: the program's window that trayer has taken into its panel.
icon_of() { xwininfo -id "$panel" -tree | awk '/"qp715-manager"/ { print $1; exit }'; }
has_icon() { [ -n "$(icon_of)" ]; }
# The tray menu, from a right click on the icon: Up from nothing selected reaches Exit.
exit_from_menu() {
    local menus_before
    menus_before=$(xdotool search --onlyvisible --classname '^qp715-manager$' | wc -l)
    xdotool mousemove --window "$icon" 11 11 click 3
    menu_open() {
        [ "$(xdotool search --onlyvisible --classname '^qp715-manager$' | wc -l)" -gt "$menus_before" ]
    }
    wait_until "a right click opens the menu" menu_open
    xdotool key Up Return
}

case $mode in
xembed)
    start_tray
    start_manager
    wait_until "the icon appears in the tray" has_icon
    icon=$(icon_of)
    echo "window $window, icon $icon"
    expect_tool_window

    hide_with_escape
    xdotool mousemove --window "$icon" 11 11 click --repeat 2 --delay 120 1
    wait_until "a double click on the icon shows the window" viewable "$window"
    echo "double click shows the window"

    close_box
    wait_until "the window manager's close hides the window" hidden "$window"
    running "$first" || fail "the close ended the program"
    echo "the window manager's close hides the window"

    "$manager" --simulate &
    second=$!
    wait_until "the second start ends" ended "$second"
    wait "$second" || fail "the second start ended with $?"
    wait_until "the second start brings the first window to the front" viewable "$window"
    running "$first" || fail "the first copy ended"
    echo "a second start brings the window to the front"

    exit_from_menu
    ;;
sni)
    start_item_host

    start_manager
    registered=$(answer)
    [[ $registered == "registered "* ]] || fail "no item registers: $registered"
    echo "$registered"
    expect_tool_window

    shown=$(answer show)
    echo "$shown"
    [[ $shown == "icon "* && $shown != "icon 00000000 "* ]] || fail "the item has no picture"
    [[ $shown == *"tooltip QP-715"* ]] || fail "the item's tooltip does not name the program"

    hide_with_escape
    [ "$(answer activate)" = activated ] || fail "the item cannot be activated"
    wait_until "the host's activation shows the window" viewable "$window"
    echo "activation shows the window"

    menu=$(answer menu)
    [ "$menu" = "menu Show|History|Messages|Data allowance...|-|[ ] Start with the desktop|Notifications>|-|Exit" ] ||
        fail "the item's menu is $menu"
    answer click Exit >/dev/null
    ;;
none)
    start_manager
    viewable "$window" || fail "the window does not show at once"
    # The notice beside it: shown while the window is in view (it holds nothing up).
    notice() { xdotool search --onlyvisible --name '^QP-715$'; }
    wait_until "the window says that there is no notification area" notice
    # Beside the window, not over it.
    left_and_width() {
        xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Width/ { w = $2 } END { print x, w }'
    }
    beside() {
        local notice_x notice_width window_x
        read -r notice_x notice_width < <(left_and_width "$(notice | head -1)")
        read -r window_x _ < <(left_and_width "$window")
        ((notice_x + notice_width <= window_x))
    }
    wait_until "the notice stands beside the window" beside
    grep -rq "NOTRAYTOLD=YES" "$XDG_CONFIG_HOME" || fail "the notice is not remembered"
    echo "the window shows at once and says once that there is no notification area"

    # A normal window: in the taskbar, with the window manager's close and minimise.
    xprop -id "$window" _NET_WM_WINDOW_TYPE | grep -q "= _NET_WM_WINDOW_TYPE_NORMAL$" ||
        fail "not a normal window"
    xprop -id "$window" _NET_WM_STATE | grep -q SKIP_TASKBAR && fail "no taskbar entry"
    functions=$(xprop -id "$window" _MOTIF_WM_HINTS | awk -F', ' '{ print $2 }')
    (( (functions & 0x20) && (functions & 0x8) )) || fail "no close or minimise box ($functions)"

    xdotool windowfocus --sync "$window" key Escape
    viewable "$window" || fail "Escape hides a window that nothing could bring back"

    close_box
    ;;
late)
    start_manager
    xprop -id "$window" _NET_WM_WINDOW_TYPE | grep -q "= _NET_WM_WINDOW_TYPE_NORMAL$" ||
        fail "without a notification area the window is not a normal one"
    start_tray
    wait_until "the icon appears in the tray that came late" has_icon
    icon=$(icon_of)
    is_tool_window() {
        window=$(main_window)
        [ -n "$window" ] &&
            xprop -id "$window" _NET_WM_WINDOW_TYPE | grep -q "_NET_WM_WINDOW_TYPE_UTILITY"
    }
    wait_until "the window becomes a tool window" is_tool_window
    expect_tool_window
    echo "the tray that came late has the icon; the window is a tool window"

    # The auto-hide, 10 s after the tray came, is later than the time a notification area has
    # to come (8 s from the start): by then nothing has been said about a missing one.
    xdotool mousemove 0 0
    wait_until "the window hides into the tray by itself" hidden "$window"
    [ -z "$(xdotool search --name '^QP-715$')" ] || fail "a notice about no notification area"
    ! grep -rq "NOTRAYTOLD" "$XDG_CONFIG_HOME" || fail "a missing notification area is remembered"
    echo "the window hides into the tray; nothing is said about a missing one"

    xdotool mousemove --window "$icon" 11 11 click --repeat 2 --delay 120 1
    wait_until "a double click on the icon shows the window" viewable "$window"
    exit_from_menu
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac

wait_until "the program ends" ended "$first"
status=0
wait "$first" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with $status"
echo "the program ends"
