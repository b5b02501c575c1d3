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
# system service is started. When a run's server (restart) stops, its log is
# kept beside DIR (DIR.log), with the reason of the stop.
#
# With NARDEX_FB_OWNER_PID set, the server has owners: the processes it serves
# ("parent" names the process that ran this script: CTest, for the run's
# shared server). Each owner is recorded in DIR/owners. Several CTest runs of
# one build folder share its server: "restart" by another owner while a
# recorded owner still runs joins the running server instead of replacing it,
# "stop" by an owner leaves it to the owners still running, and a watcher
# stops it once no owner is left (a test program or a CTest that dies does not
# leave its server behind). Without NARDEX_FB_OWNER_PID, stop stops outright.
# The owners' changes hold a lock beside DIR (DIR.owners-lock).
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
    # Below the system's range of ports given to outgoing connections: a port
    # of that range can be taken by a client (a test program connecting to
    # another server) between this check and the server's bind, and a server
    # that cannot bind its port waits for it without a word.
    local i port low=32768 span
    read -r low _ </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || true
    [[ "$low" =~ ^[0-9]+$ ]] && [ "$low" -gt 12000 ] || low=32768
    span=$((low - 10000))
    for i in $(seq 1 200); do
        port=$((10000 + RANDOM % span))
        if ! port_open "$port"; then echo "$port"; return 0; fi
    done
    return 1
}

owner_pid() {  # the process NARDEX_FB_OWNER_PID names, empty when none
    local owner=${NARDEX_FB_OWNER_PID:-}
    [ "$owner" = parent ] && owner=$PPID
    [[ "$owner" =~ ^[0-9]+$ ]] && echo "$owner"
    return 0
}

started_at() {  # started_at PID: the process's start time (tells a reused pid apart)
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    echo "$stat" | cut -d' ' -f20
}

add_owner() {  # add_owner DIR PID
    local at
    at=$(started_at "$2") || return 0
    mkdir -p "$1/owners"
    echo "$at" >"$1/owners/.$2" && mv -f "$1/owners/.$2" "$1/owners/$2"
}

live_owners() {  # live_owners DIR: how many recorded owners still run (the others are forgotten)
    local f pid n=0
    for f in "$1"/owners/*; do
        [ -f "$f" ] || continue
        pid=${f##*/}
        if [ "$(started_at "$pid" 2>/dev/null)" = "$(cat "$f" 2>/dev/null)" ]; then
            n=$((n + 1))
        else
            rm -f "$f"
        fi
    done
    echo "$n"
}

owners_lock() {  # takes the lock of DIR's owners on descriptor 8 (released with the script)
    local lockfile="${1%/}.owners-lock"
    : >>"$lockfile" 2>/dev/null || true
    exec 8<"$lockfile" || die "verrou des propriétaires impossible : $lockfile"
    flock 8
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
        </dev/null >>"$dir/server.log" 2>&1 8>&- 9>&- &
    echo $! >"$dir/firebird.pid"

    # A loaded machine may take a while to start it: up to a minute.
    local limit=$((SECONDS + 60))
    while [ "$SECONDS" -le "$limit" ]; do
        if port_open "$port"; then
            exec 9>&-
            local owner
            owner=$(owner_pid)
            if [ -n "$owner" ]; then add_owner "$dir" "$owner"; fi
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

watch_owner() {  # with an owner: stop the server once no recorded owner runs any more
    local dir=$1
    [ -n "$(owner_pid)" ] || return 0
    # Only the server it was started for: once that one has gone (stopped, or
    # DIR given to a new one by the next run), the watcher ends.
    setsid bash -c 'same() { [ "$(cat "$1/firebird.pid" 2>/dev/null)" = "$3" ]; }
        while same "$@"; do
            sleep 2
            [ "$(NARDEX_FB_OWNER_PID= bash "$2" owners "$1")" = 0 ] || continue
            NARDEX_FB_OWNER_PID= bash "$2" stop-unowned "$1" "$3"
            break
        done' \
        fb-server-watch "$dir" "$(realpath "$0")" "$(cat "$dir/firebird.pid")" </dev/null >/dev/null 2>&1 8>&- 9>&- &
}

stop() {  # stop DIR [REASON]: the server of DIR, and DIR; its log kept as DIR.log
    local dir=${1%/} reason=${2:-arrêt demandé} pid i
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
        if [ -f "$dir/keep-log" ]; then
            { cat "$dir/server.log" 2>/dev/null
              echo "fb-server.sh: $(date '+%F %T') serveur arrêté : $reason"; } >"$dir.log" 2>/dev/null || true
        else
            rm -f "$dir.owners-lock"  # a program's own server: nobody shares it
        fi
        rm -rf "$dir"
    fi
}

# stop_owned DIR: the end of an owner's use (a CTest run's fbserver.stop); the
# server stops with its last owner, or at once without NARDEX_FB_OWNER_PID.
stop_owned() {
    local dir=${1%/} owner
    owner=$(owner_pid)
    if [ -z "$owner" ]; then
        stop "$dir"
        return
    fi
    [ -d "$dir" ] || return 0
    owners_lock "$dir"
    rm -f "$dir/owners/$owner"
    if [ "$(live_owners "$dir")" -gt 0 ]; then
        echo "fb-server.sh: $(date '+%F %T') fin du propriétaire $owner, le serveur reste aux autres" \
            >>"$dir/server.log"
        return 0
    fi
    stop "$dir" "fin du dernier propriétaire ($owner)"
}

# restart_owned DIR PORT: a run's server. Joins the server of DIR when it runs,
# answers and serves a run still going; otherwise what is left in DIR goes and
# a new server starts.
restart_owned() {
    local dir=${1%/} port=$2 owner running
    owner=$(owner_pid)
    if [ -n "$owner" ]; then
        owners_lock "$dir"
        # A server that still runs for a run still going is joined, even when
        # it does not answer yet (still starting on a loaded machine, or
        # waiting for its port): it gets the minute a start is given.
        if server_pid "$dir" >/dev/null && [ -f "$dir/port" ] && [ "$(live_owners "$dir")" -gt 0 ]; then
            local joined_port limit=$((SECONDS + 60))
            joined_port=$(cat "$dir/port")
            while ! port_open "$joined_port" && server_pid "$dir" >/dev/null && [ "$SECONDS" -le "$limit" ]; do
                sleep 0.2
            done
            if port_open "$joined_port"; then
                add_owner "$dir" "$owner"
                echo "fb-server.sh: $(date '+%F %T') le propriétaire $owner rejoint le serveur" >>"$dir/server.log"
                echo "127.0.0.1/$joined_port"
                return 0
            fi
            echo "fb-server.sh: $(date '+%F %T') le serveur ne répond pas après 60 s : remplacé" >>"$dir/server.log"
        fi
    fi
    running=$(server_pid "$dir" 2>/dev/null || true)
    stop "$dir" "remplacé par un nouveau serveur${running:+ (processus $running)}"
    mkdir -p "$dir"
    : >"$dir/keep-log"
    start "$dir" "$port"
}

case "${1:-}" in
    start) [ $# -ge 2 ] || die "usage : $0 start DIR [PORT|auto]"; start "$2" "${3:-3051}" ;;
    stop)  [ $# -ge 2 ] || die "usage : $0 stop DIR"; stop_owned "$2" ;;
    restart) [ $# -ge 2 ] || die "usage : $0 restart DIR [PORT|auto]"; restart_owned "$2" "${3:-3051}" ;;
    # for the watcher: the owners still running; the stop once none is left
    owners) owners_lock "${2%/}"; live_owners "${2%/}" ;;
    stop-unowned)
        owners_lock "${2%/}"
        if [ "$(cat "${2%/}/firebird.pid" 2>/dev/null)" = "${3:-}" ] && [ "$(live_owners "${2%/}")" = 0 ]; then
            stop "$2" "plus aucun propriétaire en cours"
        fi ;;
    *) echo "usage : $0 start|restart DIR [PORT|auto] | stop DIR" >&2; exit 2 ;;
esac
