#!/usr/bin/env bash
# The programs with a locked login keyring, as gnome-keyring and gcr's prompt have it on a desktop
# (here Xvfb): the start's reading of the APN password asks the user to unlock the keyring, and
# the program must end when asked whatever that prompt does. By MODE:
#   cli-stop    qp715-cli is ended with Ctrl-C while its prompt is open;
#   cli-cancel  the user cancels the prompt: the password counts as kept for this run only (told
#               once), the search that follows saves a password and its prompt opens; Ctrl-C
#               ends qp715-cli while that one is open;
#   window-exit qp715-manager is ended with its menu's "Exit" (through a StatusNotifierItem host,
#               tests/gui/sni-watcher.py) while its prompt is open; the next start finds the
#               single-instance lock free and shows its window.
# Each ends promptly with status 0, and the user's keyring daemon still runs afterwards.
# Usage: locked-keyring-test.sh PATH-TO-qp715-cli PATH-TO-qp715-manager MODE.
# Exits 77 (skipped) only when tools are absent.
set -euo pipefail
cli=$1
manager=$2
mode=$3
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb xdotool dbus-run-session dbus-send dbus-update-activation-environment \
    gnome-keyring-daemon /usr/libexec/gcr-prompter; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (scripts/setup installs it)"
        exit 77
    fi
done
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# gcr's prompter, started by the bus, would first wait for an accessibility bus.
export NO_AT_BRIDGE=1
. "$here/desktop-session.sh"
desktop_session "$0" "$@"

prompt() { xdotool search --onlyvisible --name '^Unlock Login Keyring$' | head -1; }
prompted() { [ -n "$(prompt)" ]; }
secrets() {
    dbus-send --session --print-reply --dest=org.freedesktop.secrets "$@"
}
# The process that holds the keyring's name on the bus.
keyring_owner() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
        awk '/uint32/ { print $2 }'
}
login_locked() {
    secrets /org/freedesktop/secrets/collection/login org.freedesktop.DBus.Properties.Get \
        string:org.freedesktop.Secret.Collection string:Locked | grep -q "boolean true"
}
# The program ends by itself within the bound, with status 0.
expect_end() {
    local pid=$1 what=$2
    wait_until "$what ends" ended "$pid"
    local status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "$what ended with $status"
}

start_display

# The login keyring with its password, as a desktop login leaves it unlocked.
eval "$(printf pw | gnome-keyring-daemon --unlock --components=secrets)" >/dev/null
owned() { [ -n "$(keyring_owner)" ]; }
wait_until "the keyring daemon takes its name on the bus" owned
daemon=$(keyring_owner)
pids+=("$daemon")

# A first run finds the APN for the simulator's SIM and keeps its password in the keyring.
profile=qp715-locked
"$cli" --simulate --events --profile "$profile" >"$XDG_RUNTIME_DIR/first" 2>&1 &
first=$!
pids+=("$first")
wait_until "the first run finds the APN" grep -q MODEM_EVENT_PASSWORD "$XDG_RUNTIME_DIR/first"
kill -INT "$first"
expect_end "$first" "the first run"

# The user locks the keyring (or the session starts with it locked).
secrets /org/freedesktop/secrets org.freedesktop.Secret.Service.Lock \
    array:objpath:/org/freedesktop/secrets/collection/login >/dev/null
login_locked || fail "the login keyring is not locked"

start_cli() {
    "$cli" --simulate --profile "$profile" >"$XDG_RUNTIME_DIR/cli" 2>&1 &
    program=$!
    pids+=("$program")
}

case $mode in
cli-stop)
    start_cli
    wait_until "the start's reading asks to unlock the keyring" prompted
    echo "the prompt is open"
    kill -INT "$program"
    expect_end "$program" "qp715-cli after Ctrl-C"
    echo "Ctrl-C ends qp715-cli"
    ;;
cli-cancel)
    start_cli
    wait_until "the start's reading asks to unlock the keyring" prompted
    cancelled=$(prompt)
    xdotool windowfocus --sync "$cancelled" key Escape
    # The search tries the found APN's password: saving it asks again.
    prompted_again() { prompted && [ "$(prompt)" != "$cancelled" ]; }
    wait_until "the search's save asks to unlock the keyring" prompted_again
    echo "the search's save prompts"
    kill -INT "$program"
    expect_end "$program" "qp715-cli after Ctrl-C"
    echo "Ctrl-C ends qp715-cli"
    told=$(grep -c "No keyring answered: the APN password is kept for this run only." \
        "$XDG_RUNTIME_DIR/cli" || true)
    [ "$told" -eq 1 ] || fail "the cancelled prompt was told $told times"
    echo "the password kept for this run only was told once"
    ;;
window-exit)
    start_item_host
    "$manager" --simulate --profile "$profile" &
    program=$!
    pids+=("$program")
    registered=$(answer)
    [[ $registered == "registered "* ]] || fail "no item registers: $registered"
    wait_until "the start's reading asks to unlock the keyring" prompted
    echo "the prompt is open"
    answer click Exit >/dev/null
    expect_end "$program" "qp715-manager after Exit"
    echo "Exit ends qp715-manager"
    # The lock is free: the next start is a program of its own, not a call on a hidden copy.
    "$manager" --simulate --profile "$profile" &
    next=$!
    pids+=("$next")
    wait_until "the next start shows its window" has_window
    running "$next" || fail "the next start ended"
    kill -TERM "$next"
    expect_end "$next" "the next start"
    echo "the next start runs and ends"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac

[ "$(keyring_owner)" = "$daemon" ] && running "$daemon" || fail "the keyring daemon has gone"
echo "the keyring daemon still runs"
