#!/usr/bin/env bash
# ORVEX under Xvfb: the window opens maximised and titled ORVEX, the default
# patient folder appears, a second copy is refused with its message and ends,
# Escape and SIGUSR1 close nothing, and closing the window ends the program.
# Usage: e2e_startup.sh PROGRAM_FOLDER XCLOSE
set -euo pipefail
program_folder=$1
xclose=$2
work=$(mktemp -d)
shots=${ORVEX_SHOTS:-$work}
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A private program folder: the program, its pictures, an empty media root.
cp -r "$program_folder" "$work/ORVEX"
rm -rf "$work/ORVEX/patientdata" "$work/ORVEX/syscfg.ini"
mkdir "$work/ORVEX/patientdata"
export XDG_RUNTIME_DIR=$work/runtime XDG_DATA_HOME=$work/data-home XDG_STATE_HOME=$work/state-home
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Xvfb picks a free display itself and names it when it is ready.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(head -1 "$work/display")
export DISPLAY=$display QT_QPA_PLATFORM=xcb

"$work/ORVEX/ORVEX" &
first=$!
pids+=($first)
window=$(timeout 20 xdotool search --all --sync --onlyvisible --pid "$first" --name '^ORVEX$' | head -1)
[ -n "$window" ] || fail "no ORVEX window"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -ge 1900 ] && [ "$HEIGHT" -ge 1000 ] || fail "window not maximised: ${WIDTH}x${HEIGHT}"
for _ in $(seq 50); do [ -d "$work/ORVEX/patientdata/default" ] && break; sleep 0.1; done
[ -d "$work/ORVEX/patientdata/default" ] || fail "patientdata/default not created"
import -window root "$shots/startup.png"

# A second copy shows its message and ends after OK; the first runs on.
"$work/ORVEX/ORVEX" &
second=$!
pids+=($second)
box=$(timeout 20 xdotool search --all --sync --onlyvisible --pid "$second" --name '^ORVEX$' | head -1)
[ -n "$box" ] || fail "second copy showed no message"
import -window root "$shots/second-copy.png"
sleep 0.3
for _ in $(seq 10); do
  kill -0 "$second" 2>/dev/null || break
  xdotool windowfocus --sync "$box" 2>/dev/null && xdotool key Return
  sleep 0.5
done
kill -0 "$second" 2>/dev/null && fail "second copy still running after OK"
wait "$second" || true
kill -0 "$first" 2>/dev/null || fail "first copy ended"

# Escape reaches no window: the main window stays.
xdotool windowfocus --sync "$window"
xdotool key Escape
sleep 0.5
kill -0 "$first" 2>/dev/null || fail "Escape ended the program"
xdotool search --all --onlyvisible --pid "$first" --name '^ORVEX$' >/dev/null || fail "Escape closed the window"

# Without virtual cameras the signals that press their keys are ignored.
kill -USR1 "$first"
kill -USR2 "$first"
sleep 0.5
kill -0 "$first" 2>/dev/null || fail "SIGUSR1 ended the program"

# Closing the window ends the program in order, with exit code 0.
"$xclose" "$window"
for _ in $(seq 100); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
kill -0 "$first" 2>/dev/null && fail "program did not end after close"
wait "$first" || fail "program ended with an error"
echo "1 passed, 0 failed"
