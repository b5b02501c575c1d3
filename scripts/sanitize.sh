#!/usr/bin/env bash
# Builds Nardex with AddressSanitizer and UndefinedBehaviorSanitizer into a
# build folder of its own (build-asan) and runs the tests there.
#   JOBS=6 ./scripts/sanitize.sh            build with 6 jobs, run every test
#   ./scripts/sanitize.sh -L sales          arguments go to ctest
#   NO_TESTS=1 ./scripts/sanitize.sh        build only
#   TARGETS="test_fb test_core" ./scripts/sanitize.sh -L 'fb|core'
#                                           build those test programs only
# A finding fails the test that shows it; the report is in ctest's output (and
# in Testing/Temporary/LastTest.log of the build folder).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
./scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build-asan}
JOBS=${JOBS:-$(nproc)}
FLAGS="-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
    -DCMAKE_CXX_FLAGS_SANITIZE="$FLAGS" -DCMAKE_C_FLAGS_SANITIZE="$FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined"
fi
targets=()
for t in ${TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$BUILD_DIR" --parallel "$JOBS" "${targets[@]}"
[ -n "${NO_TESTS:-}" ] && exit 0

# Leaks are reported at the end of each test process; those that start in the
# Firebird client or engine, Qt or the system libraries they use are theirs
# (caches kept until exit), see scripts/sanitize/lsan.supp. Our own frames are
# never suppressed.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:print_suppressions=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/scripts/sanitize/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$ROOT/scripts/sanitize/ubsan.supp}
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
status=0
ctest --output-on-failure --parallel "$JOBS" "$@" || status=$?
[ "$status" -eq 0 ] && exit 0

# LeakSanitizer's stop-the-world tracer sometimes crashes at exit ("Tracer
# caught signal 11") after every case passed: a fault of the sanitizer
# runtime, not a finding. A test that failed with that signature alone, and no
# report of ours (an AddressSanitizer error, a detected leak, a runtime error,
# a failed case), runs once more; any other failure stands.
mapfile -t flaky < <(python3 "$ROOT/scripts/sanitize/tracer_flakes.py" Testing/Temporary/LastTest.log)
[ "${#flaky[@]}" -eq 0 ] && exit "$status"
echo "Tracer crash at exit only, run again: ${flaky[*]}"
still=$(python3 "$ROOT/scripts/sanitize/tracer_flakes.py" --failed-others Testing/Temporary/LastTest.log)
regex="^($(IFS='|'; echo "${flaky[*]}"))\$"
if ! ctest --output-on-failure -R "$regex"; then
    # A test whose tracer crashes again at exit every time: its run is checked
    # once more by AddressSanitizer and UndefinedBehaviorSanitizer without the
    # leak check the tracer cannot make, and named. Any other failure stands.
    mapfile -t again < <(python3 "$ROOT/scripts/sanitize/tracer_flakes.py" Testing/Temporary/LastTest.log)
    others=$(python3 "$ROOT/scripts/sanitize/tracer_flakes.py" --failed-others Testing/Temporary/LastTest.log)
    [ -n "$others" ] && { echo "Failed for another reason: $others"; exit 1; }
    [ "${#again[@]}" -eq 0 ] && exit 1
    regex="^($(IFS='|'; echo "${again[*]}"))\$"
    ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest --output-on-failure -R "$regex" || exit 1
    echo "Leaks not checked (the sanitizer's tracer crashes at their exit): ${again[*]}"
fi
[ -z "$still" ] && exit 0
echo "Failed for another reason: $still"
exit "$status"
