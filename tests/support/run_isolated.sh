#!/usr/bin/env bash
# Runs one test program with its own HOME and XDG folders, so that no test
# reads or writes the user's settings, logs or recordings.
#   run_isolated.sh --offscreen -- PROGRAM [ARGS...]   Qt's offscreen platform
#   run_isolated.sh --gui       -- PROGRAM [ARGS...]   a private Xvfb screen
# Options before --:
#   --lock NAME (repeatable): hold a machine-wide lock while the program runs,
#     so tests of separate ctest runs (two clones, two build folders) that
#     share a fixed resource such as port 27183 never overlap.
#   --wm          (GUI) run the openbox window manager on the screen
#   --compositor  (GUI) run the xcompmgr compositor as well
#   --a11y        (GUI) a session bus and the accessibility bus with Qt's
#                 bridge on, so a driver finds widgets by role and name
set -u
mode="$1"; shift
locks=()
wm=0; compositor=0; a11y=0
opts=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    case "$1" in
        --lock) locks+=("$2"); shift 2 ;;
        --wm) wm=1; opts+=("$1"); shift ;;
        --compositor) compositor=1; opts+=("$1"); shift ;;
        --a11y) a11y=1; opts+=("$1"); shift ;;
        *) echo "run_isolated: unknown option $1" >&2; exit 2 ;;
    esac
done
[ "${1:-}" = "--" ] && shift
if [ ${#locks[@]} -gt 0 ] && [ -z "${QVX_LOCKS_HELD:-}" ]; then
    # Re-run this script under the locks, taken in name order.
    lockdir="${TMPDIR:-/tmp}"
    cmd=("$0" "$mode" "${opts[@]}")
    for l in $(printf '%s\n' "${locks[@]}" | sort -u); do
        cmd=(flock "$lockdir/qvx-test-$l.lock" "${cmd[@]}")
    done
    QVX_LOCKS_HELD=1 exec "${cmd[@]}" -- "$@"
fi
if [ "$a11y" = 1 ] && [ -z "${QVX_BUS_HELD:-}" ]; then
    # A private session bus for the accessibility bus to live on.
    QVX_BUS_HELD=1 exec dbus-run-session -- "$0" "$mode" "${opts[@]}" -- "$@"
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/qvxtest.XXXXXX")
xvfb_pid=""
helpers=()
cleanup() {
    for p in "${helpers[@]}"; do kill "$p" 2>/dev/null; done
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
[ "$a11y" = 1 ] || unset DBUS_SESSION_BUS_ADDRESS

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
    # Pixel checks need one scale, whatever the calling desktop says.
    export QT_AUTO_SCREEN_SCALE_FACTOR=0 QT_SCALE_FACTOR=1 QT_FONT_DPI=96
    if [ "$wm" = 1 ]; then
        openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
        helpers+=($!)
        # The window manager owns the screen once it holds the WM_S0 selection.
        for _ in $(seq 1 100); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
            sleep 0.05
        done
    fi
    if [ "$compositor" = 1 ]; then
        xcompmgr >"$tmp/xcompmgr.log" 2>&1 &
        helpers+=($!)
        # It owns the compositing selection within moments; nothing on the
        # root window tells when, so give it that moment.
        sleep 0.3
    fi
    if [ "$a11y" = 1 ]; then
        /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
        helpers+=($!)
        addr=""
        for _ in $(seq 1 100); do
            addr=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
                   --method org.a11y.Bus.GetAddress 2>/dev/null | cut -d"'" -f2)
            [ -n "$addr" ] && break
            sleep 0.05
        done
        if [ -z "$addr" ]; then
            echo "run_isolated: no accessibility bus" >&2
            exit 1
        fi
        # Qt's X11 plugin finds the accessibility bus through this property.
        xprop -root -f AT_SPI_BUS 8s -set AT_SPI_BUS "$addr"
        /usr/libexec/at-spi2-registryd >/dev/null 2>&1 &
        helpers+=($!)
        export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
    fi
else
    unset DISPLAY
    export QT_QPA_PLATFORM=offscreen
fi

"$@"
