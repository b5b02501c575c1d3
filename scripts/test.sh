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
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" "$@"
