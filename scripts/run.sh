#!/usr/bin/env bash
# Installs what is missing, builds and starts Nardex.
set -euo pipefail
# A NARDEX_HOME given relative is read from where the command was typed.
if [ -n "${NARDEX_HOME:-}" ]; then
  mkdir -p -- "$NARDEX_HOME"
  NARDEX_HOME=$(cd -- "$NARDEX_HOME" && pwd)
fi
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
# The shop's books live outside the build folder (scripts/program-home.sh).
NARDEX_HOME=$(./scripts/program-home.sh "$BUILD_DIR")
export NARDEX_HOME
echo "Dossier du programme : $NARDEX_HOME"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Aucun affichage : Nardex est lancé dans un écran virtuel (xvfb-run)."
  exec xvfb-run -a "$BUILD_DIR/nardex" "$@"
fi
exec "$BUILD_DIR/nardex" "$@"
