#!/usr/bin/env bash
# The program folder run.sh starts Nardex with, printed on the standard output:
#   - NARDEX_HOME when it is set (the folder is made when missing);
#   - else the build folder, when it already holds a dossier's database
#     (BUILD_DIR/D01/D01_NARDEX_2026.FDB...): the books a shop began there stay
#     where they are, nothing is moved without the user;
#   - else the user's data folder, ${XDG_DATA_HOME:-~/.local/share}/nardex,
#     made readable by its owner only (0700), so that removing the build
#     folder to build again never takes the shop's books with it.
#
#   program-home.sh [BUILD_DIR]     (default: build)
set -euo pipefail
build=${1:-build}
if [ -n "${NARDEX_HOME:-}" ]; then
  mkdir -p -- "$NARDEX_HOME"
  (cd -- "$NARDEX_HOME" && pwd)
  exit 0
fi
shopt -s nullglob nocaseglob
dossiers=("$build"/D[0-9][0-9]/*.fdb)
shopt -u nullglob nocaseglob
if [ ${#dossiers[@]} -gt 0 ]; then
  echo "Les dossiers déjà commencés dans le dossier de compilation y restent : $(cd -- "$build" && pwd)" >&2
  (cd -- "$build" && pwd)
  exit 0
fi
data=${XDG_DATA_HOME:-}
[ -n "$data" ] || data=$HOME/.local/share
home=$data/nardex
( umask 077 && mkdir -p -- "$home" )
chmod 700 -- "$home"
(cd -- "$home" && pwd)
