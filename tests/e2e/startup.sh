#!/usr/bin/env bash
# What the program's start leaves behind, read from the outside: a copy of
# the program in a folder of its own with a stand-in "qdb" beside it that
# writes its environment (the bridge's fallback when nothing else names
# one), a stored renderer choice of 3, and the log file of the run.
#   startup.sh PROGRAM      (inside run_isolated.sh --gui --wm)
set -u
PROGRAM_BUILT="$1"
. "$(dirname "$0")/lib.sh"

mkdir -p "$E2E_WORK/bin"
cp "$PROGRAM_BUILT" "$E2E_WORK/bin/SolvaneStudio"
PROGRAM="$E2E_WORK/bin/SolvaneStudio"
cat >"$E2E_WORK/bin/qdb" <<SH
#!/bin/sh
env >>"$E2E_WORK/qdb-env.txt"
exit 0
SH
chmod 755 "$E2E_WORK/bin/qdb"
write_config "UseDesktopOpenGL=3"

# Values the parent had must not reach the bridge.
export QVX_ADB_PATH=/nowhere/adb QVX_CONFIG_PATH=/nowhere
start_program env
PROG=$STARTED
wait_window "$E2E_TITLE" 15 >/dev/null || fail "no main window titled \"$E2E_TITLE\""
for _ in $(seq 1 100); do [ -s "$E2E_WORK/qdb-env.txt" ] && break; sleep 0.05; done
[ -s "$E2E_WORK/qdb-env.txt" ] || fail "the qdb beside the program was not run"

note "the tool-path variables the bridge sees"
for want in "QVX_ADB_PATH=../../../../third_party/adb/win/adb.exe" \
            "QVX_SERVER_PATH=../../../../third_party/qvx-server" \
            "QVX_KEYMAP_PATH=../../../../keymap/" \
            "QVX_CONFIG_PATH=../../../../config"; do
    [ "$(grep -c "^${want%%=*}=" "$E2E_WORK/qdb-env.txt")" = 1 ] || fail "${want%%=*} is not set once"
    grep -qx "$want" "$E2E_WORK/qdb-env.txt" || fail "not in the bridge's environment: $want"
done

note "the one-shot renderer choice"
grep -q "^UseDesktopOpenGL=-1" "$(config_dir)/config.ini" || fail "the renderer choice was not reset: $(cat "$(config_dir)/config.ini")"

note "the log file"
log=$(ls "$XDG_DATA_HOME"/SolvaneStudio/logs/*-log.txt 2>/dev/null | head -n1)
[ -n "$log" ] || fail "no log file"
case "$log" in *_1.5.5-log.txt) ;; *) fail "log file name $log does not end in _1.5.5-log.txt" ;; esac
sleep 0.5
grep -q "Set Current Render type: 3" "$log" || fail "no \"Set Current Render type: 3\" line"
grep -q " screen refreshRate = .* ScreenSize = " "$log" || fail "no screen line"
! grep -q "scale:" "$log" || fail "\"scale:\" reached the log file"
! grep -q "Enable high dpi." "$log" || fail "\"Enable high dpi.\" reached the log file"

kill "$PROG"
wait_exit "$PROG" 10
echo "PASS"
