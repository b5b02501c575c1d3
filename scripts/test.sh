#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (headless).
# With CI=true (as CI services set it) compiler warnings fail the build, the
# build carries no debug information (a third less compiling and linking), and
# the benchmarks are compiled too (not run), so they never rot.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
export BUILD_DIR
if [ "${CI:-}" = true ]; then
  ./scripts/build.sh -DNARDEX_WERROR=ON -DNARDEX_BENCH=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
else
  ./scripts/build.sh
fi
export QT_QPA_PLATFORM=offscreen
# The tests' databases and program folders go to a temporary folder in memory
# when the machine has one with room to spare: on a disk shared with other
# work, the engine's synchronous writes made most of a run's time. Removed
# at the end.
if [ -z "${NARDEX_TEST_TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] &&
   [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -gt $((4 * 1024 * 1024)) ]; then
  NARDEX_TEST_TMPDIR=$(mktemp -d /dev/shm/nardex-tests-XXXXXX)
  trap 'rm -rf "$NARDEX_TEST_TMPDIR"' EXIT
fi
if [ -n "${NARDEX_TEST_TMPDIR:-}" ]; then
  export TMPDIR=$NARDEX_TEST_TMPDIR
fi
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" "$@"
