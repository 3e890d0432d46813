#!/usr/bin/env bash
# The whole program in a sandbox: it starts and traces, a SIGSEGV writes the crash report and
# a reboot request, and the launcher starts it again. Nothing outside the sandbox is touched.
set -u
app="$1"
src="$2"
root="$(mktemp -d /tmp/orxbox-XXXXXX)"
trap 'kill $launcher 2>/dev/null; pkill -f "$app" -P $launcher 2>/dev/null; rm -rf "$root"' EXIT
fail() { echo "FAIL: $*"; echo "--- log"; cat "$root/tmp/orvexlog.txt" 2>/dev/null | tail -40; exit 1; }

wait_for() {  # wait_for COUNT TEXT: until the log holds TEXT at least COUNT times
  for _ in $(seq 1 600); do
    [ "$(cat "$root/tmp/orvexlog.txt" 2>/dev/null | grep -c -- "$2")" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

bash "$src/scripts/run-box.sh" "$app" "$root" > "$root/launcher.out" 2>&1 &
launcher=$!
wait_for 1 "os init ok" || fail "no start-up trace"
# The crash handler is installed after the first step; the control socket of the remote
# comes with the last one.
for _ in $(seq 1 600); do [ -S "$root/chipsim/control.sock" ] && break; sleep 0.1; done
[ -S "$root/chipsim/control.sock" ] || fail "start-up did not reach the remote control"
pid=$(pgrep -P $launcher -f "$app" | head -n1)
[ -n "$pid" ] || fail "orvexapp not running"
kill -SEGV "$pid"
wait_for 1 "EXCEPTION CAUGHT" || fail "no crash report"
wait_for 2 "os init ok" || fail "not started again after the reboot request"
# The box started again is fully up once its remote control answers (a code that maps to
# no key, so nothing happens on the box).
remote="$(dirname "$app")/tools/orxremote"
up=0
for _ in $(seq 1 600); do
  new=$(pgrep -P $launcher -f "$app" | head -n1)
  if [ -n "$new" ] && [ "$new" != "$pid" ] && ORX_ROOT="$root" "$remote" --code 0xFFFFFFFF > /dev/null 2>&1; then
    up=1
    break
  fi
  sleep 0.1
done
[ $up -eq 1 ] || fail "the box started again does not answer its remote control"
grep -q "STACK" "$root/tmp/orvexlog.txt" || fail "no backtrace"
[ -f "$root/chipsim/reboot-requested" ] || fail "no reboot request recorded"
grep -q "asked for a reboot" "$root/launcher.out" || fail "launcher did not see the reboot"

pid=$(pgrep -P $launcher -f "$app" | head -n1)
kill -INT "$pid"
wait $launcher
status=$?
[ "$status" -eq 1 ] || fail "SIGINT should end the box with status 1, got $status"
echo "box lifecycle ok"
