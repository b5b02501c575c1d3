#!/usr/bin/env bash
# A private Firebird 3 server for the tests that need several workstations.
#
#   fb-server.sh start DIR [PORT]   starts a server in DIR (created), on 127.0.0.1:PORT
#                                   (default 3051; "auto": a free one), prints
#                                   "127.0.0.1/PORT" and writes PORT to DIR/port
#   fb-server.sh stop DIR           stops the server of DIR and removes DIR
#   fb-server.sh restart DIR [PORT] stop, then start (what a killed run left in
#                                   DIR goes first)
#
# Servers are started one at a time on this machine (a lock in /tmp, held
# from the choice of the port until the server listens): a
# Firebird server given a port another one has taken does not stop, it waits
# for the port, so two started together could not tell which one listened.
#
# DIR holds everything the server uses: its firebird.conf, its own security
# database (its own SYSDBA password), its lock and temporary folders, its log and
# its process id. Nothing of the system's Firebird installation is changed and no
# system service is started.
#
# With NARDEX_FB_OWNER_PID set, a watcher stops the server when that process
# ends (a test program that dies does not leave its server behind); "parent"
# names the process that ran this script (CTest, for the run's shared server).
#
# The SYSDBA password is NARDEX_FB_PASSWORD when set, else a random one; it is
# written to DIR/SYSDBA.password (mode 0600) for the test support, and reaches
# isql-fb through its standard input only, never through a command line.
set -euo pipefail

FB_SERVER=${FB_SERVER_BIN:-/usr/sbin/firebird}
ISQL=${FB_ISQL_BIN:-isql-fb}
SECURITY_SQL=/usr/share/firebird/3.0/security.sql

fb_root() {  # the installation's root folder (Debian: /usr/lib/<arch>/firebird/3.0)
    local d
    for d in /usr/lib/*/firebird/3.0 /usr/lib/firebird/3.0 /opt/firebird; do
        if [ -e "$d/firebird.msg" ]; then echo "$d"; return 0; fi
    done
    return 1
}

die() { echo "fb-server: $*" >&2; exit 1; }

port_open() {  # port_open PORT: something accepts connections on 127.0.0.1:PORT
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

server_pid() {  # the pid recorded in DIR, when that process still runs
    local pid
    [ -f "$1/firebird.pid" ] || return 1
    pid=$(cat "$1/firebird.pid")
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && echo "$pid"
}

make_security_db() {  # make_security_db DIR
    local dir=$1
    # Built from the package's script, the way the package builds its own: the
    # system's security database is never read, a running service may be
    # writing it.
    [ -r "$SECURITY_SQL" ] || die "$SECURITY_SQL absent : le paquet firebird3.0-server est-il installé ?"
    printf "CREATE DATABASE '%s';\n" "$dir/security3.fdb" \
        | FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" ISC_USER=SYSDBA "$ISQL" -q >>"$dir/setup.log" 2>&1 \
        || die "création de la base de sécurité impossible (voir $dir/setup.log)"
    FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" ISC_USER=SYSDBA \
        "$ISQL" -q -i "$SECURITY_SQL" "$dir/security3.fdb" >>"$dir/setup.log" 2>&1 \
        || die "initialisation de la base de sécurité impossible (voir $dir/setup.log)"
    chmod 0600 "$dir/security3.fdb"
}

set_password() {  # set_password DIR PASSWORD: SYSDBA's password in DIR's security database
    local dir=$1 pw=${2//\'/\'\'}
    # Embedded engine on the copy (no server yet); the statement goes through stdin.
    FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" ISC_USER=SYSDBA "$ISQL" -q "$dir/security3.fdb" \
        >>"$dir/setup.log" 2>&1 <<EOF || die "mot de passe SYSDBA non défini (voir $dir/setup.log)"
SET BAIL ON;
CREATE OR ALTER USER SYSDBA PASSWORD '$pw' USING PLUGIN Srp;
COMMIT;
EOF
}

free_port() {  # a port nothing listens on, picked at random above the usual ones
    local i port
    for i in $(seq 1 200); do
        port=$((20000 + RANDOM % 30000))
        if ! port_open "$port"; then echo "$port"; return 0; fi
    done
    return 1
}

start() {
    local dir=$1 port=${2:-3051}
    [[ "$port" =~ ^([0-9]+|auto)$ ]] || die "port incorrect : $port"
    [ -x "$FB_SERVER" ] || die "$FB_SERVER absent : installer firebird3.0-server (scripts/install-deps.sh)"
    command -v "$ISQL" >/dev/null || die "$ISQL absent : installer firebird3.0-utils"
    if server_pid "$dir" >/dev/null; then
        die "un serveur tourne déjà dans $dir"
    fi
    mkdir -p "$dir/lock" "$dir/tmp"
    dir=$(cd "$dir" && pwd)
    chmod 0700 "$dir"
    : >"$dir/setup.log"

    cat >"$dir/firebird.conf" <<EOF
# Private test server (scripts/fb-server.sh)
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $dir/security3.fdb
ServerMode = Super
AuthServer = Srp
UserManager = Srp
WireCrypt = Enabled
TempDirectories = $dir/tmp
EOF
    # DIR is the server's root folder: the installation's modules (character
    # sets, plugins, messages) are linked into it; the configuration is its own.
    local root item
    root=$(fb_root) || die "installation de Firebird 3 introuvable (/usr/lib/*/firebird/3.0)"
    for item in plugins UDF lib firebird.msg fbtrace.conf plugins.conf; do
        if [ -e "$root/$item" ]; then ln -sfn "$(readlink -f "$root/$item")" "$dir/$item"; fi
    done
    # The character sets' module is not found through a link: a copy (1 MB).
    mkdir -p "$dir/intl"
    cp -L "$root"/intl/* "$dir/intl/" || die "module des jeux de caractères introuvable ($root/intl)"
    echo "# Private test server: no aliases" >"$dir/databases.conf"

    make_security_db "$dir"
    local pw=${NARDEX_FB_PASSWORD:-}
    if [ -z "$pw" ]; then
        pw=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16)
    fi
    set_password "$dir" "$pw"
    (umask 077; printf '%s' "$pw" >"$dir/SYSDBA.password")

    # From the choice of the port until the server listens, no other server
    # starts (the lock goes with this script's end; the server does not hold it).
    # (Opened for reading: one file serves every user of the machine.)
    local lockfile=/tmp/nardex-fb-server-start.lock
    [ -e "$lockfile" ] || (umask 0; : >>"$lockfile") 2>/dev/null || true
    exec 9<"$lockfile" || die "verrou de démarrage impossible : $lockfile"
    flock 9
    if [ "$port" = auto ]; then
        port=$(free_port) || die "aucun port libre sur 127.0.0.1"
    elif port_open "$port"; then
        die "le port $port est déjà pris sur 127.0.0.1"
    fi
    echo "RemoteServicePort = $port" >>"$dir/firebird.conf"
    echo "$port" >"$dir/port"

    # The server runs detached from this shell, with DIR as its root folder.
    FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp" \
        setsid "$FB_SERVER" -p "$port" -e "$dir" -el "$dir/lock" \
        </dev/null >>"$dir/server.log" 2>&1 9>&- &
    echo $! >"$dir/firebird.pid"

    # A loaded machine may take a while to start it: up to a minute.
    local limit=$((SECONDS + 60))
    while [ "$SECONDS" -le "$limit" ]; do
        if port_open "$port"; then
            exec 9>&-
            watch_owner "$dir"
            echo "127.0.0.1/$port"
            return 0
        fi
        if ! server_pid "$dir" >/dev/null; then
            die "le serveur s'est arrêté au démarrage (voir $dir/server.log)"
        fi
        sleep 0.1
    done
    stop "$dir" || true
    die "le serveur n'écoute pas sur le port $port après 60 s"
}

watch_owner() {  # with NARDEX_FB_OWNER_PID: stop the server once that process has gone
    local dir=$1 owner=${NARDEX_FB_OWNER_PID:-}
    [ "$owner" = parent ] && owner=$PPID
    [[ "$owner" =~ ^[0-9]+$ ]] || return 0
    # Only the server it was started for: once that one has gone (stopped, or
    # DIR given to a new one by the next run), the watcher ends.
    setsid bash -c 'same() { [ "$(cat "$2/firebird.pid" 2>/dev/null)" = "$4" ]; }
        while kill -0 "$1" 2>/dev/null && same "$@"; do sleep 2; done
        if same "$@"; then "$3" stop "$2"; fi' \
        fb-server-watch "$owner" "$dir" "$(realpath "$0")" "$(cat "$dir/firebird.pid")" </dev/null >/dev/null 2>&1 &
}

stop() {
    local dir=$1 pid i
    [ -d "$dir" ] || return 0
    if pid=$(server_pid "$dir"); then
        kill -TERM "$pid" 2>/dev/null || true
        for i in $(seq 1 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
    fi
    # Only a folder this script made is removed.
    if [ -f "$dir/firebird.conf" ] && grep -q '^# Private test server' "$dir/firebird.conf"; then
        rm -rf "$dir"
    fi
}

case "${1:-}" in
    start) [ $# -ge 2 ] || die "usage : $0 start DIR [PORT|auto]"; start "$2" "${3:-3051}" ;;
    stop)  [ $# -ge 2 ] || die "usage : $0 stop DIR"; stop "$2" ;;
    restart) [ $# -ge 2 ] || die "usage : $0 restart DIR [PORT|auto]"; stop "$2"; start "$2" "${3:-3051}" ;;
    *) echo "usage : $0 start|restart DIR [PORT|auto] | stop DIR" >&2; exit 2 ;;
esac
