#!/usr/bin/env bash
# Configures and builds Nardex into build/ (Ninja, ccache when present).
# Arguments are CMake settings (-DNARDEX_WERROR=ON); given, they are applied to
# an existing build folder as well.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ] || [ $# -gt 0 ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
