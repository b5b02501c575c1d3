#!/usr/bin/env bash
# Writes a year of a shop's data (the benchmarks' generator: 100,000 articles,
# 200,000 invoices, exercise 2026) as dossier D01 of a program folder, for
# trying the program with full lists and listings.
#   ./scripts/year-dossier.sh [PROGRAM_FOLDER]     (default ./try-year)
# The generated year is kept under build-bench/bench-cache/; a program folder
# that already holds the year's database is left as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
home=$(realpath -m "${1:-try-year}")
BUILD_DIR=build-bench
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNARDEX_BENCH=ON -DNARDEX_TESTS=OFF
fi
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target make_year_dossier nardex
db="$home/D01/D01_NARDEX_2026.FDB"
mkdir -p "$home/D01"
if [ -e "$db" ]; then
  echo "La base $db existe déjà : elle est laissée telle quelle."
else
  "$BUILD_DIR/make_year_dossier" "$db"
fi
ini="$home/NARDEX.INI"
if [ ! -e "$ini" ]; then
  printf '[PARAM]\r\nCD_DOSSIER=D01\r\nNOM_DOSSIER=Dossier d'"'"'essai\r\nEXER=2026\r\n' >"$ini"
  chmod 600 "$ini"
fi
echo "Pour lancer le programme sur ce dossier :"
echo "  NARDEX_HOME=$home $BUILD_DIR/nardex"
