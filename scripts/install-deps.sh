#!/usr/bin/env bash
# Installs the Debian packages Nardex needs to build, run and test.
# Idempotent: the package lists are refreshed only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  firebird3.0-server
  libxlsxwriter-dev libzint-dev libzip-dev pxlib-dev libfreexl-dev
  googletest libgtest-dev
  qt6-translations-l10n
  fonts-dejavu-core fonts-liberation2 poppler-utils xvfb xauth
  zbar-tools
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installation des paquets manquants : ${missing[*]}"
$SUDO apt-get update -qq

# firebird3.0-server (the server-mode tests run a private instance of it, see
# scripts/fb-server.sh) would start the system's Firebird service from its
# postinst. The tests do not want it: while installing, a temporary
# policy-rc.d forbids starting services, unless the machine already has one.
POLICY=/usr/sbin/policy-rc.d
own_policy=0
if [ ! -e "$POLICY" ]; then
  printf '#!/bin/sh\n# Temporary: written by Nardex scripts/install-deps.sh\nexit 101\n' | $SUDO tee "$POLICY" >/dev/null
  $SUDO chmod 0755 "$POLICY"
  own_policy=1
  trap 'if [ "$own_policy" = 1 ]; then $SUDO rm -f "$POLICY"; fi' EXIT
fi
$SUDO env DEBIAN_FRONTEND=noninteractive DEBCONF_NONINTERACTIVE_SEEN=true \
  apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
