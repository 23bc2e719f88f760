#!/usr/bin/env bash
# The real tray: qp715-manager on the simulator under Xvfb with trayer as the notification area.
# Escape hides the window, a double click on the icon shows it, a second start brings it to the
# front and ends, and the menu's "Exit" ends the program.
# Usage: tray-test.sh PATH-TO-qp715-manager. Exits 77 (skipped) only when the X tools are absent.
set -euo pipefail
manager=$1

for tool in Xvfb trayer xdotool xwininfo xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (scripts/setup installs it)"
        exit 77
    fi
done
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# The runtime folder of this test alone (one copy of the program per folder).
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$runtime"' EXIT

# Checks the condition every tenth of a second for up to 30 s (X offers the shell no event to
# wait on); fails the test with the message when it never holds.
wait_until() {
    local message=$1
    shift
    for _ in $(seq 300); do
        if "$@" >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
    done
    echo "FAILED: $message"
    exit 1
}
viewable() { xwininfo -id "$1" | grep -q IsViewable; }
hidden() { ! viewable "$1"; }
# The icon: the program's window that trayer has taken into its panel.
icon_of() { xwininfo -id "$panel" -tree | awk '/"qp715-manager"/ { print $1; exit }'; }
has_icon() { [ -n "$(icon_of)" ]; }
running() { kill -0 "$1" 2>/dev/null; }
ended() { ! running "$1"; }

# A display of its own: Xvfb picks a free number and tells it, so that parallel runs never meet.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$runtime/display" 2>/dev/null &
pids+=($!)
wait_until "Xvfb starts" test -s "$runtime/display"
export DISPLAY=":$(cat "$runtime/display")"

trayer --edge bottom --align right --widthtype request --height 24 --transparent false &
pids+=($!)
wait_until "trayer shows its panel" xdotool search --name '^panel$'
panel=$(xdotool search --name '^panel$' | head -1)

"$manager" --simulate &
first=$!
pids+=("$first")
wait_until "the window appears" xdotool search --onlyvisible --name '^Pelorin\.1\.0\.0$'
window=$(xdotool search --onlyvisible --name '^Pelorin\.1\.0\.0$' | head -1)
wait_until "the icon appears in the tray" has_icon
icon=$(icon_of)
echo "window $window, icon $icon"

# A tool window: a utility window of the program (taskbars leave it out), without the window
# manager's close, minimise and maximise functions (Motif hints: functions move and resize only).
xprop -id "$window" _NET_WM_WINDOW_TYPE | grep -q "_NET_WM_WINDOW_TYPE_UTILITY" ||
    { echo "FAILED: not a utility window"; exit 1; }
xprop -id "$window" WM_TRANSIENT_FOR | grep -q "window id" ||
    { echo "FAILED: not transient for the program's leader"; exit 1; }
xprop -id "$window" _MOTIF_WM_HINTS | grep -q "= 0x1, 0x6," ||
    { echo "FAILED: the window manager may offer close, minimise or maximise"; exit 1; }

hide() {
    xdotool windowfocus --sync "$window" key Escape
    wait_until "Escape hides the window" hidden "$window"
}

hide
xdotool mousemove --window "$icon" 11 11 click --repeat 2 --delay 120 1
wait_until "a double click on the icon shows the window" viewable "$window"
echo "double click shows the window"

hide
"$manager" --simulate &
second=$!
wait_until "the second start ends" ended "$second"
wait "$second" || { echo "FAILED: the second start ended with $?"; exit 1; }
wait_until "the second start brings the first window to the front" viewable "$window"
running "$first" || { echo "FAILED: the first copy ended"; exit 1; }
echo "a second start brings the window to the front"

# The menu: Show, History, separator, Exit; Up from nothing selected reaches Exit.
menus_before=$(xdotool search --onlyvisible --classname '^qp715-manager$' | wc -l)
xdotool mousemove --window "$icon" 11 11 click 3
menu_open() { [ "$(xdotool search --onlyvisible --classname '^qp715-manager$' | wc -l)" -gt "$menus_before" ]; }
wait_until "a right click opens the menu" menu_open
xdotool key Up Return
wait_until "Exit ends the program" ended "$first"
status=0
wait "$first" || status=$?
[ "$status" -eq 0 ] || { echo "FAILED: the program ended with $status"; exit 1; }
echo "Exit ends the program"
