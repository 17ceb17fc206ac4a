#!/usr/bin/env bash
# One copy of the program at a time, as a user meets it on a desktop:
# a second start ends at once (exit 0, no window, no log file); after kill -9
# of the first a new start comes up; two starts at the same moment leave one;
# a restart (the screen's DPI changes and the notice is confirmed) leaves
# exactly one running copy, the new one.
#   single_instance.sh PROGRAM FAKEADB      (inside run_isolated.sh --gui --wm)
set -u
PROGRAM="$1"
FAKEADB="$2"
. "$(dirname "$0")/lib.sh"

printf '{ "rules": [], "default": { "exit": 0 } }\n' >"$E2E_WORK/scenario.json"
export FAKEADB_SCENARIO="$E2E_WORK/scenario.json" FAKEADB_LOG="$E2E_WORK/adb.log"
write_config "AdbPath=$FAKEADB"

note "first copy"
start_program a
A=$STARTED
wait_window "$E2E_TITLE" 15 >/dev/null || fail "the first copy shows no window"
logs=$(log_files)

note "a second start while the first runs"
start_program b
B=$STARTED
wait_exit "$B" 2 || fail "the second copy still runs after 2 s"
[ "$ENDED_CODE" = 0 ] || fail "the second copy ended with $ENDED_CODE, not 0"
sleep 0.3
[ "$(window_count "$E2E_TITLE")" = 1 ] || fail "$(window_count "$E2E_TITLE") main windows instead of one"
[ "$(log_files)" = "$logs" ] || fail "the second copy made a log file"
alive "$A" || fail "the first copy ended"

note "kill -9 of the first, then a new start"
kill -9 "$A"
wait_exit "$A" 5 || fail "kill -9 did not end the first copy"
start_program c
C=$STARTED
wait_window "$E2E_TITLE" 15 >/dev/null || fail "no copy comes up after kill -9 of the first"
alive "$C" || fail "the new copy ended"

note "two starts at the same moment"
kill -9 "$C"
wait_exit "$C" 5
start_program d
D=$STARTED
start_program e
E=$STARTED
wait_window "$E2E_TITLE" 15 >/dev/null || fail "neither of two simultaneous starts shows a window"
sleep 2
running=0
for p in "$D" "$E"; do alive "$p" && running=$((running + 1)); done
[ "$running" = 1 ] || fail "$running of two simultaneous starts run"
for p in "$D" "$E"; do
    if ! alive "$p"; then wait "$p"; code=$?; [ "$code" = 0 ] || fail "the refused start ended with $code"; fi
done
[ "$(window_count "$E2E_TITLE")" = 1 ] || fail "$(window_count "$E2E_TITLE") main windows after two starts"

note "restart: the screen's DPI changes, the notice is confirmed"
before=$(program_copy_pids)
xrandr --dpi 144 >/dev/null 2>&1 || fail "xrandr cannot change the DPI"
confirm_notice
# The old copy ends; the new one comes up with its window.
for p in $before; do wait_exit "$p" 10 || fail "the old copy still runs after the restart"; done
[ "$ENDED_CODE" = 0 ] || fail "the old copy ended with $ENDED_CODE"
wait_window "$E2E_TITLE" 15 >/dev/null || fail "the restarted copy shows no window"
sleep 1
[ "$(program_copies)" = 1 ] || fail "$(program_copies) copies run after the restart"
after=$(program_copy_pids)
[ "$after" != "$before" ] || fail "no new copy was started"
[ "$(window_count "$E2E_TITLE")" = 1 ] || fail "$(window_count "$E2E_TITLE") main windows after the restart"
echo "PASS"
