#!/usr/bin/env bash
# Drives the program with the keyboard only on a virtual X display, from a
# file of steps, and saves screenshots where the steps ask for them.
#   tools/keyroad.sh STEPS OUTDIR
# STEPS: one step a line (blank lines and lines starting with # are skipped):
#   wait N          sleep N seconds
#   key K [K...]    xdotool key names, sent one by one, half a second apart
#   type TEXT       types TEXT (the rest of the line, blanks kept)
#   click X Y       a click of the mouse's left button at X, Y (a column title)
#   shot NAME       saves OUTDIR/NAME.png (the whole screen)
#   windows         lists the shown windows' titles in OUTDIR/windows.log
#   focus REGEX     gives the keyboard to the shown window whose title matches
#   await SECONDS REGEX  waits (at most SECONDS) until a shown window's title
#                   matches REGEX, then half a second more
# NARDEX_HOME is the program folder (a fresh one when unset); NARDEX_BIN the
# program (default build/nardex of the current checkout). The program is ended
# at the end of the steps.
set -u
steps=${1:?usage: keyroad.sh STEPS OUTDIR}
out=${2:?usage: keyroad.sh STEPS OUTDIR}
# The keyboard and the screenshots come from xdotool and ImageMagick, which
# only this tool needs: installed here when missing.
if ! command -v xdotool >/dev/null || ! command -v import >/dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq xdotool imagemagick >/dev/null
fi
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done
bin=${NARDEX_BIN:-$PWD/build/nardex}
[ -x "$bin" ] || { echo "no program at $bin" >&2; exit 2; }
home=${NARDEX_HOME:-$(mktemp -d)}
mkdir -p "$out"
disp=:$((110 + RANDOM % 40))
Xvfb "$disp" -screen 0 1366x768x24 >/dev/null 2>&1 &
xpid=$!
trap 'kill -KILL ${ppid:-} 2>/dev/null; kill $xpid 2>/dev/null' EXIT
sleep 1
(cd "$home" && NARDEX_HOME="$home" DISPLAY=$disp exec "$bin" >"$home/keyroad-run.log" 2>&1) &
ppid=$!
while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in '' | '#'*) continue ;; esac
    cmd=${line%% *}
    arg=${line#"$cmd"}
    arg=${arg# }
    case "$cmd" in
    wait) sleep "$arg" ;;
    key)
        for k in $arg; do
            DISPLAY=$disp xdotool key "$k"
            sleep 0.5
        done
        ;;
    type)
        DISPLAY=$disp xdotool type --delay 60 "$arg"
        sleep 0.5
        ;;
    click)
        # shellcheck disable=SC2086 # "X Y": two arguments
        DISPLAY=$disp xdotool mousemove $arg click 1
        sleep 0.5
        ;;
    shot)
        DISPLAY=$disp import -window root "$out/$arg.png" && echo "saved $out/$arg.png"
        {
            echo "--- $arg"
            DISPLAY=$disp xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null
            echo "focus: $(DISPLAY=$disp xdotool getwindowfocus getwindowname 2>/dev/null)"
        } >>"$out/windows.log"
        ;;
    await)
        limit=${arg%% *}
        title=${arg#"$limit" }
        found=
        for ((i = 0; i < limit * 4; ++i)); do
            if DISPLAY=$disp xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; then
                found=1
                break
            fi
            sleep 0.25
        done
        [ -n "$found" ] || echo "no window \"$title\" after $limit s" >&2
        sleep 0.5
        ;;
    focus)
        DISPLAY=$disp xdotool search --onlyvisible --name "$arg" windowfocus 2>/dev/null
        sleep 0.5
        ;;
    windows)
        {
            echo "--- $(date +%T)"
            DISPLAY=$disp xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null
        } >>"$out/windows.log"
        ;;
    *) echo "unknown step: $line" >&2 ;;
    esac
    kill -0 "$ppid" 2>/dev/null || { echo "the program ended (step: $line)" >&2; break; }
done <"$steps"
echo "program folder $home"
