#!/usr/bin/env bash
# ORVEX's command line without any display: --help and --version answer on
# standard output and exit 0, an argument it does not know gets the usage on
# standard error and exit 2, and none of them makes the data folder.
# Usage: e2e_command_line.sh PROGRAM EXPECTED_VERSION
set -uo pipefail
program=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

unset DISPLAY WAYLAND_DISPLAY
export HOME=$work/home XDG_DATA_HOME=$work/data-home
mkdir "$HOME"

# arguments | exit status | what standard output holds | what standard error holds
# ("-" for nothing at all)
cases=(
  "--help|0|Usage: ORVEX|-"
  "-h|0|Usage: ORVEX|-"
  "--version|0|^ORVEX $version( \(git [^)]+\))?$|-"
  "--verbose --version|0|^ORVEX $version|-"
  "-platform offscreen --version|0|^ORVEX $version|-"
  "--version --help|0|Usage: ORVEX|-"
  "--bogus|2|-|unknown option '--bogus'"
  "--verbose --bogus|2|-|unknown option '--bogus'"
  "patient.jpg|2|-|unknown option 'patient.jpg'"
  "-platform|2|-|unknown option '-platform'"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r args status out err <<<"$entry"
  read -ra argv <<<"$args"
  timeout 20 "$program" "${argv[@]}" >"$work/out" 2>"$work/err"
  got=$?
  [ "$got" = "$status" ] || fail "'$args' exited $got, not $status"
  for stream in out err; do
    want=${!stream}
    if [ "$want" = "-" ]; then
      [ ! -s "$work/$stream" ] || fail "'$args' wrote to std$stream: $(head -3 "$work/$stream")"
    else
      grep -Eq -- "$want" "$work/$stream" || fail "'$args': no '$want' in std$stream"
    fi
  done
  # The usage, wherever it went, says where the data and the settings are.
  if grep -q 'Usage: ORVEX' "$work/out" "$work/err"; then
    grep -q "Data folder: *$XDG_DATA_HOME/ORVEX\$" "$work/out" "$work/err" ||
      fail "'$args': usage without the data folder"
    grep -q "Settings file: *$XDG_DATA_HOME/ORVEX/syscfg.ini\$" "$work/out" "$work/err" ||
      fail "'$args': usage without the settings file"
    grep -q -- '--verbose' "$work/out" "$work/err" || fail "'$args': usage without --verbose"
  fi
  [ ! -e "$XDG_DATA_HOME" ] || fail "'$args' made the data folder"
done

# Without HOME and XDG_DATA_HOME there is no data folder, and the usage says so.
env -u HOME -u XDG_DATA_HOME "$program" --help >"$work/out" 2>&1 || fail "--help without HOME failed"
grep -q '^Data folder: *(none' "$work/out" || fail "--help without HOME: $(grep Data "$work/out")"

[ "$failures" = 0 ] || exit 1
echo "PASS"
