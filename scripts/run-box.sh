#!/usr/bin/env bash
# Runs the box in its sandbox as the power supply would:
#   run-box.sh ORVEXAPP BOX_FOLDER [NETWORK_FOLDER]
# A reboot request (exit status 75) starts orvexapp again; so does a crash (SIGSEGV or SIGABRT,
# whose report asks for a reboot too), told from a requested reboot by the crash report in the
# box log since that start. Ctrl-C stops the box: the launcher says "stopped" and exits 0. A
# start refused because another box runs in the folder ends the launcher at once, leaving that
# box alone. Whenever its own box ends, the launcher removes the box's control socket.
set -u
app="$1"
root="$2"
network="${3:-}"
reboot_status=75
busy_status=73   # the box folder is taken by a running box

mkdir -p "$root"
root="$(cd "$root" && pwd)"
export ORX_ROOT="$root"
[ -n "$network" ] && export ORX_NETWORK="$network"
cd "$root"
log="$root/tmp/orvexlog.txt"
socket="$root/chipsim/control.sock"

# On a terminal the box runs in a process group of its own that holds the terminal, so Ctrl-C
# reaches the box alone: its SIGINT report ends it, and make and this script see a clean stop.
[ -t 0 ] && set -m
# Without a terminal (or should the signal reach us anyway) a SIGINT waits for the box's end.
interrupted=0
trap 'interrupted=1' INT

say() { printf '%s\n' "run-box: $*"; }

log_size() { stat -c %s "$log" 2>/dev/null || echo 0; }

# The box log written since offset $1.
log_since() { tail -c +"$(($1 + 1))" "$log" 2>/dev/null; }

# The signal number of the crash report in the log since offset $1, or nothing.
reported_signal() {
  log_since "$1" | grep -a -o "Signal:[[:space:]]*[0-9]*" | tail -n1 | grep -o "[0-9]*$"
}

while true; do
  offset=$(log_size)
  "$app"
  status=$?
  if [ "$status" -eq "$busy_status" ]; then
    say "not started: another box runs in $root"
    exit "$status"
  fi
  rm -f "$socket"
  signal=$(reported_signal "$offset")
  # The crash report ends without a line break; the launcher's words start on a line of their own.
  [ -n "$signal" ] && printf '\n'
  if [ "$signal" = "2" ] || [ "$interrupted" -eq 1 ]; then
    say "stopped"
    exit 0
  fi
  if [ "$status" -ne "$reboot_status" ]; then
    say "orvexapp ended with status $status"
    exit "$status"
  fi
  if [ -n "$signal" ]; then
    say "orvexapp crashed (signal $signal): starting it again"
  else
    say "orvexapp asked for a reboot: starting it again"
  fi
done
