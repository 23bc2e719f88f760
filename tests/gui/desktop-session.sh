# What the desktop tests share (sourced, not run): a private home, runtime folder and session bus,
# a virtual display of the test's own, and waiting for what the test expects.

# In the test's first run: re-runs the test (the arguments: its path and its own arguments) with
# a fresh home and runtime folder, removed afterwards, inside a session bus of its own, and exits
# with its status. Inside that run it returns at once.
desktop_session() {
    [ -z "${DESKTOP_TEST_INNER:-}" ] || return 0
    local status=0
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch/home" "$scratch/runtime"
    chmod 700 "$scratch/runtime"
    export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
    export DESKTOP_TEST_INNER=1
    dbus-run-session -- "$@" || status=$?
    exit "$status"
}

# What the test started, ended with the test.
pids=()
trap 'kill -9 "${pids[@]}" 2>/dev/null || true' EXIT

# Checks the condition every tenth of a second for up to 30 s (X and the bus offer the shell no
# event to wait on); fails the test with the message when it never holds.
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
fail() {
    echo "FAILED: $1"
    exit 1
}
running() { kill -0 "$1" 2>/dev/null; }
ended() { ! running "$1"; }
# qp715-manager's window, by its title.
main_window() { xdotool search --onlyvisible --name '^Pelorin\.1\.0\.0$' | head -1; }
has_window() { [ -n "$(main_window)" ]; }

# A display of the test's own, also for the programs the bus starts: Xvfb picks a free number and
# tells it, so that parallel runs never meet. It never resets (as it would whenever its last
# client leaves), which could turn away a window manager while it connects.
start_display() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
        3>"$XDG_RUNTIME_DIR/display" 2>/dev/null &
    pids+=($!)
    wait_until "Xvfb starts" test -s "$XDG_RUNTIME_DIR/display"
    export DISPLAY=":$(cat "$XDG_RUNTIME_DIR/display")"
    dbus-update-activation-environment DISPLAY
}

# A StatusNotifierItem host on the test's bus (tests/gui/sni-watcher.py), ready for the program's
# item. answer [COMMAND]: sends the command, if any, and prints the host's next line, within 30 s.
start_item_host() {
    mkfifo "$XDG_RUNTIME_DIR/to-host" "$XDG_RUNTIME_DIR/from-host"
    "$(dirname "${BASH_SOURCE[0]}")/sni-watcher.py" <"$XDG_RUNTIME_DIR/to-host" \
        >"$XDG_RUNTIME_DIR/from-host" &
    pids+=($!)
    exec 5>"$XDG_RUNTIME_DIR/to-host" 6<"$XDG_RUNTIME_DIR/from-host"
    [ "$(answer)" = ready ] || fail "the host does not start"
}
answer() {
    [ $# -eq 0 ] || echo "$*" >&5
    read -r -t 30 line <&6 || fail "the host does not answer"
    echo "$line"
}
