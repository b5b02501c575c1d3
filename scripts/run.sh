#!/usr/bin/env bash
# Installs what is missing, builds and starts Nardex.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Aucun affichage : Nardex est lancé dans un écran virtuel (xvfb-run)."
  exec xvfb-run -a "$BUILD_DIR/nardex" "$@"
fi
exec "$BUILD_DIR/nardex" "$@"
