#!/usr/bin/env bash
# Builds the benchmarks and runs them on the year's dossier (100,000 articles,
# 200,000 invoices: generated once into build-bench/bench-cache/, as
# scripts/year-dossier.sh does), their times judged.
#   ./scripts/bench.sh                  every bench
#   ./scripts/bench.sh closing profit   bench_closing and bench_profit only
# The dossiers the benches work on go to build-bench/bench-tmp (a folder on the
# checkout's disk: a bench refuses a tmpfs, where forced writes cost nothing),
# or to BENCH_TMPDIR when set. Exit code: 0 when every bench met its targets.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=build-bench
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNARDEX_BENCH=ON -DNARDEX_TESTS=OFF
fi
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target benchmarks nardex
export TMPDIR=${BENCH_TMPDIR:-$PWD/$BUILD_DIR/bench-tmp}
mkdir -p "$TMPDIR"
export QT_QPA_PLATFORM=offscreen
unset NARDEX_BENCH_QUICK
benches=()
if [ $# -eq 0 ]; then
  for b in "$BUILD_DIR"/bench_*; do [ -x "$b" ] && benches+=("$b"); done
else
  for n in "$@"; do benches+=("$BUILD_DIR/bench_${n#bench_}"); done
fi
status=0
for b in "${benches[@]}"; do
  [ -x "$b" ] || { echo "banc introuvable : $b" >&2; status=2; continue; }
  echo "== ${b##*/} ($(date '+%F %T'), charge $(cut -d' ' -f1-3 /proc/loadavg))"
  "$b" || status=1
done
exit "$status"
