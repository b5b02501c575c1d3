#!/usr/bin/env bash
# The test server of a build folder (scripts/fb-server.sh, the fixture
# fbserver.start / fbserver.stop) serves every CTest run of that folder at
# once: a second run started while the first one runs (a developer's
# "ctest -R" beside a full run) joins the running server instead of
# restarting it, its end leaves the server to the run still going, and the
# server stops once the last run has gone, its log kept beside the folder.
#
#   fb-server-shared.sh SCRIPT   (SCRIPT: scripts/fb-server.sh)
set -u
script=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/nardex-fbshared-XXXXXX")
dir=$work/test-fbserver
status=0
fail() { echo "ÉCHEC : $*"; status=1; }
alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }
answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Two CTest runs, each standing for itself by a process of its own.
sleep 600 & run_a=$!
sleep 600 & run_b=$!
cleanup() {
    kill "$run_a" "$run_b" 2>/dev/null
    bash "$script" stop "$dir" >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

host_a=$(NARDEX_FB_OWNER_PID=$run_a bash "$script" restart "$dir" auto) || { echo "ÉCHEC : premier démarrage"; exit 1; }
pid_a=$(cat "$dir/firebird.pid")
port=$(cat "$dir/port")

# The second run joins the server the first one uses.
host_b=$(NARDEX_FB_OWNER_PID=$run_b bash "$script" restart "$dir" auto) || fail "le second run n'a pas de serveur"
[ "$host_b" = "$host_a" ] || fail "le second run a un autre serveur ($host_b au lieu de $host_a)"
[ "$(cat "$dir/firebird.pid" 2>/dev/null)" = "$pid_a" ] || fail "le serveur du premier run a été remplacé"
alive "$pid_a" || fail "le serveur du premier run a été arrêté au démarrage du second"

# The second run ends first: the first one keeps its server.
NARDEX_FB_OWNER_PID=$run_b bash "$script" stop "$dir" || fail "fin du second run en erreur"
kill "$run_b" 2>/dev/null
alive "$pid_a" || fail "le serveur a été arrêté à la fin du second run, le premier tournant encore"
answers "$port" || fail "le serveur ne répond plus sur le port $port"

# The first run ends: the server goes, its log is kept beside its folder.
NARDEX_FB_OWNER_PID=$run_a bash "$script" stop "$dir" || fail "fin du premier run en erreur"
for _ in $(seq 1 50); do alive "$pid_a" || break; sleep 0.1; done
alive "$pid_a" && fail "le serveur tourne encore après la fin du dernier run"
[ -d "$dir" ] && fail "le dossier du serveur reste après la fin du dernier run"
[ -s "$dir.log" ] || fail "le journal du serveur n'est pas gardé ($dir.log)"

# A run killed outright (CTest stopped) never ends its fixture: the watcher
# stops the server once no run is left.
sleep 600 & run_c=$!
NARDEX_FB_OWNER_PID=$run_c bash "$script" restart "$dir" auto >/dev/null || fail "démarrage du troisième run"
pid_c=$(cat "$dir/firebird.pid" 2>/dev/null)
kill "$run_c"
for _ in $(seq 1 100); do alive "$pid_c" || break; sleep 0.2; done
alive "$pid_c" && fail "le serveur d'un run tué tourne encore après 20 s"

[ "$status" = 0 ] && echo "OK"
exit "$status"
