#!/usr/bin/env bash
# Runs one fuzz target of the fuzzing build for SECONDS, from its seeds and
# its growing corpus, with its own HOME (the settings files it touches).
#   tests/fuzz/run_fuzz.sh TARGET SECONDS [libFuzzer options...]
#   tests/fuzz/run_fuzz.sh TARGET FILE...    runs the target on these inputs once
# e.g. tests/fuzz/run_fuzz.sh fuzz_audiosocket_aac 600
# Environment: QVX_FUZZ_BUILD  the fuzzing build folder (default build-fuzz/
#                              beside tests/)
# A crash, leak, time-out or sanitizer report ends the run with a non-zero
# exit; the input is kept in <build>/tests/fuzz/artifacts/TARGET/. Run the
# target on that file alone to reproduce it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
[ $# -ge 2 ] || { echo "usage: $0 TARGET SECONDS [libFuzzer options...] | TARGET FILE..." >&2; exit 2; }
target="$1"; what="$2"; shift 2
build="${QVX_FUZZ_BUILD:-$here/../../build-fuzz}"
bin="$build/tests/fuzz/$target"
seeds="$build/tests/fuzz/seeds/$target"
corpus="$build/tests/fuzz/corpus/$target"
artifacts="$build/tests/fuzz/artifacts/$target"
[ -x "$bin" ] || { echo "run_fuzz: $bin is not built (configure with -DQVX_FUZZ=ON)" >&2; exit 2; }
run=("$here/../support/run_isolated.sh" --offscreen --)
[ -d "$seeds" ] || { echo "run_fuzz: no seeds in $seeds" >&2; exit 2; }
mkdir -p "$corpus" "$artifacts"
# Leaks are checked at every input that allocated more than it freed;
# undefined behaviour is already fatal through the build's flags.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
supp="$build/tests/fuzz/lsan-$target.supp"
cat "$here/lsan.supp" > "$supp"
case "$target" in
    fuzz_msgreceiver|fuzz_phonestate|fuzz_versioncheck|fuzz_keymapfile) cat "$here/lsan-qtjson.supp" >> "$supp" ;;
esac
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$supp:print_suppressions=0}"
# Qt's own event dispatcher instead of GLib's: every input starts and ends
# threads, and GLib keeps data of each ended thread.
export QT_NO_GLIB=1
if [ -f "$what" ]; then
    exec "${run[@]}" "$bin" -timeout=10 -rss_limit_mb=3072 "$what" "$@"
fi
exec "${run[@]}" "$bin" \
    -max_total_time="$what" -timeout=10 -rss_limit_mb=3072 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$@" "$corpus" "$seeds"
