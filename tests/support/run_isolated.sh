#!/usr/bin/env bash
# Runs one test program with its own HOME and XDG folders, so that no test
# reads or writes the user's settings, logs or recordings.
#   run_isolated.sh --offscreen -- PROGRAM [ARGS...]   Qt's offscreen platform
#   run_isolated.sh --gui       -- PROGRAM [ARGS...]   a private Xvfb screen
#   --lock NAME (before --, repeatable): hold a machine-wide lock while the
#   program runs, so tests of separate ctest runs (two clones, two build
#   folders) that share a fixed resource such as port 27183 never overlap.
set -u
mode="$1"; shift
locks=()
while [ "$1" = "--lock" ]; do
    locks+=("$2"); shift 2
done
[ "$1" = "--" ] && shift
if [ ${#locks[@]} -gt 0 ] && [ -z "${QVX_LOCKS_HELD:-}" ]; then
    # Re-run this script under the locks, taken in name order.
    lockdir="${TMPDIR:-/tmp}"
    cmd=("$0" "$mode")
    for l in $(printf '%s\n' "${locks[@]}" | sort -u); do
        cmd=(flock "$lockdir/qvx-test-$l.lock" "${cmd[@]}")
    done
    QVX_LOCKS_HELD=1 exec "${cmd[@]}" -- "$@"
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/qvxtest.XXXXXX")
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

export HOME="$tmp/home"
export XDG_DATA_HOME="$tmp/data"
export XDG_CONFIG_HOME="$tmp/config"
export XDG_CACHE_HOME="$tmp/cache"
export XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS

if [ "$mode" = "--gui" ]; then
    # -displayfd lets the server pick a free display, so parallel tests never
    # race for a number.
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset \
        3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
        [ -s "$tmp/display" ] && break
        sleep 0.05
    done
    if [ ! -s "$tmp/display" ]; then
        echo "run_isolated: Xvfb did not start" >&2
        cat "$tmp/xvfb.log" >&2
        exit 1
    fi
    export DISPLAY=":$(head -n1 "$tmp/display")"
    export QT_QPA_PLATFORM=xcb
    export LIBGL_ALWAYS_SOFTWARE=1
else
    unset DISPLAY
    export QT_QPA_PLATFORM=offscreen
fi

"$@"
