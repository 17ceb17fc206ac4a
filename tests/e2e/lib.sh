# Helpers for the tests that drive the real program on the private X server
# that run_isolated.sh gives them (sourced; bash).
#   PROGRAM   the program binary        FAKEADB   the simulator's fake bridge

E2E_TITLE="Solvane Studio:Main"
E2E_PIDS=()

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "-- $*"; }

# config.ini and userdata.ini in the program's settings folder, isolated by
# run_isolated.sh's XDG folders.
config_dir() { echo "$XDG_DATA_HOME/SolvaneStudio/QVX/config"; }
write_config() { mkdir -p "$(config_dir)"; printf '[common]\n%s\n' "$1" > "$(config_dir)/config.ini"; }
write_userdata() { mkdir -p "$(config_dir)"; printf '[common]\n%s\n' "$1" > "$(config_dir)/userdata.ini"; }
log_files() { ls "$XDG_DATA_HOME/SolvaneStudio/logs" 2>/dev/null | wc -l; }

# Starts the program in the background; its pid is in $STARTED.
start_program() {
    "$PROGRAM" >>"$E2E_WORK/program.$1.log" 2>&1 &
    STARTED=$!
    E2E_PIDS+=("$STARTED")
}

# Visible top-level windows with exactly this title.
window_ids() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }
window_count() { window_ids "$1" | wc -l; }

# Waits up to $2 s (default 10) for a visible window titled $1; prints its id.
wait_window() {
    local title="$1" limit="${2:-10}" id
    for _ in $(seq 1 $((limit * 20))); do
        id=$(window_ids "$title" | head -n1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.05
    done
    return 1
}

# Waits up to $2 s for process $1 to end; its exit code is in $ENDED_CODE.
wait_exit() {
    local pid="$1" limit="${2:-10}"
    for _ in $(seq 1 $((limit * 20))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" 2>/dev/null
            ENDED_CODE=$?
            return 0
        fi
        sleep 0.05
    done
    return 1
}

alive() { kill -0 "$1" 2>/dev/null; }

# Programs started here that still run are ended with the test.
e2e_cleanup() {
    local p
    for p in "${E2E_PIDS[@]}"; do kill -9 "$p" 2>/dev/null; done
    end_copies
}
# Copies of the program started by a restart are no children of the test:
# they are found by their executable and this test's runtime folder.
end_copies() {
    local p
    for p in $(pgrep -x SolvaneStudio); do
        if tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"; then
            kill -9 "$p" 2>/dev/null
        fi
    done
}
program_copies() {
    local p n=0
    for p in $(pgrep -x SolvaneStudio); do
        tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" && n=$((n + 1))
    done
    echo "$n"
}
program_copy_pids() {
    local p
    for p in $(pgrep -x SolvaneStudio); do
        tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" && echo "$p"
    done
}

# Clicks at ($2, $3) in window $1 until the fake bridge's log holds a line
# matching $4 (a click that comes while the window still settles is lost,
# as a user's would be; the user clicks again).
click_until_bridge() {
    local id="$1" x="$2" y="$3" pattern="$4"
    for _ in 1 2 3 4 5; do
        xdotool mousemove --window "$id" "$x" "$y" click 1
        for _ in $(seq 1 60); do
            grep -q "$pattern" "$FAKEADB_LOG" 2>/dev/null && return 0
            sleep 0.05
        done
    done
    return 1
}

# Presses the confirm button of the notice dialog that is up, found on the
# screen by its colour (the dialog grows with its text, so the button has
# no fixed place).
confirm_notice() {
    local id at X Y WIDTH HEIGHT
    id=$(wait_window "Notice" 10) || fail "no notice dialog"
    sleep 0.3
    eval "$(xdotool getwindowgeometry --shell "$id")"
    import -window root "$E2E_WORK/notice.png" || fail "no screenshot of the notice"
    at=$(python3 "$(dirname "${BASH_SOURCE[0]}")/picture_check.py" find "$E2E_WORK/notice.png" \
         "$X" "$Y" "$WIDTH" "$HEIGHT" 136 17 17) || fail "no confirm button on the notice"
    xdotool mousemove --window "$id" ${at% *} ${at#* } click 1
}

E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/qvxe2e.XXXXXX")
trap 'e2e_cleanup; rm -rf "$E2E_WORK"' EXIT
