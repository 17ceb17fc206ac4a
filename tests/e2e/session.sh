#!/usr/bin/env bash
# A whole session as a user has it, with the real program on a desktop
# (Xvfb, openbox): the device bridge is the simulator's fake, which lists one
# phone and, when the program starts the phone's projection activity, makes
# the simulator's fake phone connect back.
#   1. The main window shows; "USB" is pressed; the session connects and the
#      video window shows the phone's picture (its test-picture colours are
#      found on a screenshot, inside the video window).
#   2. A click on the picture and a typed key reach the phone as touch and
#      key messages; the back, home, recent and screen-off buttons of the
#      main window send theirs.
#   3. Closing the main window (Alt+F4 through the window manager) tells the
#      phone that casting ends, leaves no reverse tunnel behind, and the
#      program exits 0.
#   4. The wireless road: the help panel's QR code, read from the screen
#      with zbarimg, decrypts to this PC's payload; a fake phone connecting
#      over the network starts a session.
#   5. Restart: full screen in single-window mode asks to switch to separate
#      windows and restart; confirmed, exactly one copy runs afterwards, and
#      "single_window" is off on disk for it.
#   session.sh PROGRAM FAKEADB FAKEPHONE SCREENSHOT_OUT [partial]
# "partial": the build has no session object or video window yet; what the
# main window does without them is checked (the window, the bridge's
# listing, the QR code, closing), and the test ends as skipped (77).
set -u
PROGRAM="$1"
FAKEADB="$2"
FAKEPHONE="$3"
SHOT_OUT="$4"
MODE="${5:-full}"
HERE="$(cd "$(dirname "$0")" && pwd)"
. "$HERE/lib.sh"

TRIGGER=$((40000 + RANDOM % 20000))
export FAKEADB_SCENARIO="$E2E_WORK/scenario.json" FAKEADB_LOG="$E2E_WORK/adb.log"
cat >"$FAKEADB_SCENARIO" <<JSON
{ "rules": [ { "command": "devices", "stdout": "List of devices attached\nFAKE1\tdevice\n" },
             { "command": "shell am start", "startPhone": $TRIGGER } ],
  "default": { "exit": 0 } }
JSON
write_config "AdbPath=$FAKEADB"

# A phone of 1080 x 2400 (9:20): its picture, testsrc2's colour bars as in
# the simulator's fixture, and its screen size sent once connected.
PHONE_VIDEO="$E2E_WORK/phone.h264"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=324x720:rate=30" -t 1 \
    -c:v libx264 -profile:v baseline -pix_fmt yuv420p -preset veryfast \
    -x264-params "keyint=30:min-keyint=30:scenecut=0:bframes=0" -b:v 400k -f h264 "$PHONE_VIDEO" \
    || fail "ffmpeg cannot make the phone's picture"
PHONE_ARGS=(--video "$PHONE_VIDEO" --size 324x720 --message 5:1080:2400 --heartbeat 1000)

phone_log() { cat "$E2E_WORK/phone.log" 2>/dev/null; }
# Waits up to $2 s for a line of the fake phone's log that matches $1.
wait_phone() {
    local pattern="$1" limit="${2:-10}"
    for _ in $(seq 1 $((limit * 20))); do
        phone_log | grep -Eq "$pattern" && return 0
        sleep 0.05
    done
    return 1
}
phone_count() { phone_log | grep -Ec "$1"; }
click_at() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

note "fake phone and the program"
"$FAKEPHONE" --road activity --trigger-port "$TRIGGER" "${PHONE_ARGS[@]}" >"$E2E_WORK/phone.log" 2>&1 &
PHONE=$!
E2E_PIDS+=("$PHONE")
start_program usb
PROG=$STARTED
MAIN=$(wait_window "$E2E_TITLE" 15) || fail "the main window does not show"
[ "$(xdotool getwindowgeometry "$MAIN" | grep -o 'Geometry: .*')" = "Geometry: 960x540" ] || fail "the idle window is not 960x540"

note "USB: the session connects"
# The USB button: the lower half of the connect buttons at the right edge.
click_until_bridge "$MAIN" 915 280 '"argv":\["devices"\]' || fail "USB did not list the bridge's phones"
if [ "$MODE" = partial ]; then
    note "wireless: the QR code"
    # The help panel covers the connect buttons: the close button at the
    # top right slides it out first.
    click_at "$MAIN" 922 24
    sleep 0.8
    click_at "$MAIN" 915 205
    code=""
    for _ in $(seq 1 20); do
        sleep 0.5
        import -window root "$E2E_WORK/qr.png" || fail "no screenshot"
        code=$(zbarimg --raw -q "$E2E_WORK/qr.png" 2>/dev/null | head -n1)
        [ -n "$code" ] && break
    done
    [ -n "$code" ] || fail "no QR code on the screen"
    python3 "$HERE/picture_check.py" decrypt "$code" | grep -Eq "^vemko:([0-9.]+#){3}:27183:60:(1:0|2:20):q\$" \
        || fail "the QR code does not carry the payload"
    note "closing the main window"
    xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
    xdotool key alt+F4
    wait_exit "$PROG" 15 || fail "the program still runs 15 s after its window was closed"
    [ "$ENDED_CODE" = 0 ] || fail "the program ended with $ENDED_CODE"
    echo "SKIPPED: this build has no session object (Device, DeviceManage) or video window (VideoContainer) yet;"
    echo "the main window, the bridge's listing, the QR code and closing were checked."
    exit 77
fi
wait_phone "^session up" 20 || fail "the phone never connected; bridge calls: $(cat "$FAKEADB_LOG")"
VIDEO=$(wait_window "Zidudar Controller" 15) || fail "no video window"
sleep 2
import -window root "$E2E_WORK/connected.png" || fail "no screenshot"
eval "$(xdotool getwindowgeometry --shell "$VIDEO")"
VX=$X VY=$Y VW=$WIDTH VH=$HEIGHT
python3 "$HERE/picture_check.py" colours "$E2E_WORK/connected.png" "$VX" "$VY" "$VW" "$VH" \
    || fail "the video window does not show the phone's test picture"
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
MX=$X MY=$Y MW=$WIDTH MH=$HEIGHT
note "main window ${MW}x${MH} at $MX,$MY; video window ${VW}x${VH} at $VX,$VY"
[ "$MW" -lt "$MH" ] || fail "the main window is not laid out for the portrait picture (${MW}x${MH})"
# The README's picture: the main window with the phone beside or in it.
python3 "$HERE/picture_check.py" crop "$E2E_WORK/connected.png" "$SHOT_OUT" \
    "$MX" "$MY" "$MW" "$MH" "$VX" "$VY" "$VW" "$VH" || fail "cannot write $SHOT_OUT"

note "a click and a typed key on the picture"
before=$(phone_count "^control: touch")
click_at "$VIDEO" $((VW / 2)) $((VH / 2))
wait_phone "^control: touch action=1" 5 || fail "the click did not reach the phone"
phone_log | grep "^control: touch" | tail -n 2
down=$(phone_log | grep "^control: touch action=0" | tail -n1)
# The middle of the window is the middle of the phone's screen, whatever
# size the frame is given in.
[[ "$down" =~ x=([0-9]+)\ y=([0-9]+)\ frame=([0-9]+)x([0-9]+) ]] || fail "no touch position in: $down"
tx=${BASH_REMATCH[1]} ty=${BASH_REMATCH[2]} fw=${BASH_REMATCH[3]} fh=${BASH_REMATCH[4]}
[ $((tx * 20)) -ge $((fw * 9)) ] && [ $((tx * 20)) -le $((fw * 11)) ] \
    && [ $((ty * 20)) -ge $((fh * 9)) ] && [ $((ty * 20)) -le $((fh * 11)) ] \
    || fail "the press is not in the picture's middle: $down"
xdotool windowactivate --sync "$VIDEO" 2>/dev/null || true
xdotool type --delay 50 "a"
wait_phone "^control: key action=1 code=29 " 5 || fail "the typed key did not reach the phone: $(phone_log | grep '^control: key' | tail -n 3)"
phone_log | grep -q "^control: key action=0 code=29 " || fail "no key press for the typed key"

note "back, home, recent and screen-off buttons"
# Bottom bar of the portrait layout: screen-off at the left, recent, home
# and back in the middle group (each 48 px), 48 px from the bottom.
bar=$((MH - 24))
nav=$(((MW - 144) / 2))
for pair in "$((nav + 120)):4" "$((nav + 72)):3" "$((nav + 24)):187"; do
    x=${pair%%:*}
    code=${pair##*:}
    n=$(phone_count "^control: key action=1 code=$code ")
    click_at "$MAIN" "$x" "$bar"
    for _ in $(seq 1 100); do
        [ "$(phone_count "^control: key action=1 code=$code ")" -gt "$n" ] && break
        sleep 0.05
    done
    [ "$(phone_count "^control: key action=1 code=$code ")" -gt "$n" ] || fail "key $code was not sent"
done
n=$(phone_count "^control: screenPowerMode mode=0")
click_at "$MAIN" 36 "$bar"
wait_phone "^control: screenPowerMode mode=0" 5 || fail "the screen-off button sent nothing"
[ "$(phone_count "^control: screenPowerMode mode=0")" = $((n + 1)) ] || fail "more than one screen-power message"

note "closing the main window"
xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
xdotool key alt+F4
wait_exit "$PROG" 15 || fail "the program still runs 15 s after its window was closed"
[ "$ENDED_CODE" = 0 ] || fail "the program ended with $ENDED_CODE"
wait_phone "^session ended" 5 || fail "the phone's session did not end"
phone_log | grep -q 'set_mirrorclose_conrtrol' || fail "the phone was not told that casting ends"
adds=$(grep -c '"reverse","localabstract:qvxmirror"' "$FAKEADB_LOG")
removes=$(grep -c '"reverse","--remove","localabstract:qvxmirror"' "$FAKEADB_LOG")
[ "$adds" -ge 1 ] || fail "no reverse tunnel was ever opened"
[ "$adds" = "$removes" ] || fail "$adds reverse tunnels opened, $removes removed"
kill "$PHONE" 2>/dev/null
wait "$PHONE" 2>/dev/null

note "wireless: the QR code and a phone on the network"
start_program wireless
PROG=$STARTED
MAIN=$(wait_window "$E2E_TITLE" 15) || fail "the main window does not show again"
# The wireless button: the upper half of the connect buttons.
click_at "$MAIN" 915 205
# The panel slides in for half a second; read the code off the screen
# (and click again should the first click have come too early).
code=""
for i in $(seq 1 20); do
    [ "$i" = 8 ] && click_at "$MAIN" 915 205
    sleep 0.5
    import -window root "$E2E_WORK/qr.png" || fail "no screenshot"
    code=$(zbarimg --raw -q "$E2E_WORK/qr.png" 2>/dev/null | head -n1)
    [ -n "$code" ] && break
done
[ -n "$code" ] || fail "no QR code on the screen"
payload=$(python3 "$HERE/picture_check.py" decrypt "$code") || fail "the QR code does not decrypt: $code"
note "QR payload: $payload"
threads=$(nproc)
field=$([ "$threads" -gt 2 ] && echo "1:0" || echo "2:20")
echo "$payload" | grep -Eq "^vemko:([0-9]{1,3}(\.[0-9]{1,3}){3}#){3}:27183:60:$field:q\$" \
    || fail "the payload is not this PC's: $payload"
mine=" $(hostname -I 2>/dev/null) "
for a in $(echo "$payload" | sed 's/^vemko://; s/:27183.*//' | tr '#' ' '); do
    [ "$a" = "0.0.0.0" ] && continue
    case "$mine" in *" $a "*) ;; *) fail "$a in the payload is no address of this PC ($mine)" ;; esac
done
"$FAKEPHONE" --road wireless --host 127.0.0.1 --port 27183 --connect-now "${PHONE_ARGS[@]}" \
    >"$E2E_WORK/phone.log" 2>&1 &
PHONE=$!
E2E_PIDS+=("$PHONE")
wait_phone "^session up" 20 || fail "the wireless phone's session did not start"
wait_window "Zidudar Controller" 15 >/dev/null || fail "no video window for the wireless session"
kill "$PROG"
wait_exit "$PROG" 15
kill "$PHONE" 2>/dev/null
wait "$PHONE" 2>/dev/null

note "restart from single-window mode"
write_userdata "single_window=true"
"$FAKEPHONE" --road activity --trigger-port "$TRIGGER" "${PHONE_ARGS[@]}" >"$E2E_WORK/phone.log" 2>&1 &
PHONE=$!
E2E_PIDS+=("$PHONE")
start_program restart
PROG=$STARTED
MAIN=$(wait_window "$E2E_TITLE" 15) || fail "the main window does not show"
: >"$FAKEADB_LOG"
click_until_bridge "$MAIN" 915 280 '"argv":\["devices"\]' || fail "USB did not list the bridge's phones"
wait_phone "^session up" 20 || fail "the phone never connected for the restart"
sleep 2
xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
xdotool key ctrl+f
confirm_notice
wait_exit "$PROG" 15 || fail "the old copy still runs after the restart was confirmed"
[ "$ENDED_CODE" = 0 ] || fail "the old copy ended with $ENDED_CODE"
wait_window "$E2E_TITLE" 15 >/dev/null || fail "the new copy shows no window"
sleep 1
[ "$(program_copies)" = 1 ] || fail "$(program_copies) copies run after the restart"
grep -q "^single_window=false" "$(config_dir)/userdata.ini" || fail "single_window is not off: $(cat "$(config_dir)/userdata.ini")"
echo "PASS"
