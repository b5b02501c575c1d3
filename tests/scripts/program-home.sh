#!/usr/bin/env bash
# The program folder run.sh gives Nardex (scripts/program-home.sh): the shop's
# books outside the build folder, in the user's data folder made private,
# unless NARDEX_HOME says otherwise or the build folder already holds a
# dossier, which then stays where it is.
#
#   program-home.sh SOURCE_DIR
set -u
src=$1
script=$src/scripts/program-home.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/nardex-home-XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "ÉCHEC : $*"; status=1; }
mode() { stat -c %a "$1"; }
# Runs the script from the sources' folder with a home of its own.
home() { (cd "$src" && env -u NARDEX_HOME -u XDG_DATA_HOME HOME="$work/user" "$@" bash "$script" "$work/build" 2>/dev/null); }

mkdir -p "$work/user" "$work/build/D01"
umask 000

# A fresh build: the user's data folder, made private whatever the umask.
got=$(home)
[ "$got" = "$work/user/.local/share/nardex" ] || fail "dossier de données attendu, obtenu « $got »"
[ -d "$got" ] && [ "$(mode "$got")" = 700 ] || fail "dossier de données non privé : $(mode "$got" 2>&1)"
got=$(home XDG_DATA_HOME="$work/xdg")
[ "$got" = "$work/xdg/nardex" ] && [ "$(mode "$got")" = 700 ] || fail "XDG_DATA_HOME non suivi : « $got »"

# NARDEX_HOME says otherwise.
got=$(home NARDEX_HOME="$work/ailleurs")
[ "$got" = "$work/ailleurs" ] && [ -d "$got" ] || fail "NARDEX_HOME non suivi : « $got »"

# A dossier folder without a database is no shop yet.
got=$(home)
[ "$got" = "$work/user/.local/share/nardex" ] || fail "dossier vide pris pour une boutique : « $got »"

# A shop begun in the build folder keeps its books there; nothing moved.
touch "$work/build/D01/D01_NARDEX_2026.FDB"
got=$(home)
[ "$got" = "$work/build" ] || fail "boutique du dossier de compilation abandonnée : « $got »"
[ -f "$work/build/D01/D01_NARDEX_2026.FDB" ] || fail "base déplacée"
got=$(home NARDEX_HOME="$work/ailleurs")
[ "$got" = "$work/ailleurs" ] || fail "NARDEX_HOME non prioritaire : « $got »"

# run.sh starts the program with that folder, and the README says where.
grep -q 'program-home.sh' "$src/scripts/run.sh" || fail "run.sh ne passe pas par program-home.sh"
grep -q 'NARDEX_HOME' "$src/scripts/run.sh" || fail "run.sh ne donne pas NARDEX_HOME"
grep -q '~/.local/share/nardex' "$src/README.md" || fail "le README ne dit pas où sont les données"

[ $status = 0 ] && echo "program-home : tout est conforme"
exit $status
