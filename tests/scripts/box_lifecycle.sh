#!/usr/bin/env bash
# The whole program under its launcher, in a sandbox: Ctrl-C stops box and launcher cleanly
# and leaves no control socket; a SIGSEGV writes the crash report and the launcher starts the
# box again at once, naming it a crash; a second start on the same box folder is refused and
# leaves the running box alone. Nothing outside the sandbox is touched.
set -u
app="$1"
src="$2"
remote="$(dirname "$app")/tools/orxremote"
root="$(mktemp -d /tmp/orxbox-XXXXXX)"
launcher=""
cleanup() {
  [ -n "$launcher" ] && kill "$launcher" 2>/dev/null
  for pid in $(box_pids); do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- launcher"; tail -5 "$root/launcher.out" 2>/dev/null; echo "--- log"; tail -40 "$root/tmp/orvexlog.txt" 2>/dev/null; exit 1; }

# The orvexapp processes of this test's launcher.
box_pids() { [ -n "$launcher" ] && pgrep -P "$launcher" -x orvexapp; }

# until COMMAND succeeds, polled every 0.05 s for at most $1 seconds
within() {
  local limit=$(( $1 * 20 )); shift
  for _ in $(seq 1 "$limit"); do "$@" && return 0; sleep 0.05; done
  return 1
}
log_count() { local n; n=$(grep -a -c -- "$1" "$root/tmp/orvexlog.txt" 2>/dev/null); echo "${n:-0}"; }
log_has() { [ "$(log_count "$2")" -ge "$1" ]; }
answers() { ORX_ROOT="$root" "$remote" --code 0xFFFFFFFF > /dev/null 2>&1; }   # a code of no key
start_launcher() {
  bash "$src/scripts/run-box.sh" "$app" "$root" >> "$root/launcher.out" 2>&1 &
  launcher=$!
}
running_box() { box=$(box_pids | head -n1); [ -n "$box" ]; }

# Start, then Ctrl-C: the box's own SIGINT report, a launcher that says "stopped" and exits 0.
start_launcher
within 60 log_has 1 "start-up done" || fail "no end of start-up in the log"
within 10 answers || fail "the box does not answer its remote control"
running_box || fail "orvexapp not running"
kill -INT "$box"
wait "$launcher"
status=$?
[ "$status" -eq 0 ] || fail "Ctrl-C should stop the launcher with status 0, got $status"
log_has 1 "Signal:.*2" || fail "no SIGINT report"
grep -q "^run-box: stopped$" "$root/launcher.out" || fail "the launcher did not say stopped on a line of its own"
[ -e "$root/chipsim/control.sock" ] && fail "control socket left behind"
[ -f "$root/chipsim/reboot-requested" ] && fail "SIGINT asked for a reboot"

# Start again, then SIGSEGV: report, crash named, box started again within a second.
start_launcher
within 60 log_has 2 "start-up done" || fail "no second start-up"
running_box || fail "orvexapp not running after the second start"
first=$box
kill -SEGV "$first"
within 10 log_has 1 "EXCEPTION CAUGHT.*" || fail "no crash report"
# The launcher's part is to start it again at once once the crashed box has ended; how fast the
# new box then initialises is the build's (a sanitizer build on a loaded machine takes its time).
restarted() { grep -q "^run-box: orvexapp crashed (signal 11): starting it again$" "$root/launcher.out"; }
# The crash report is written before the box ends; a sanitizer build takes its time to end.
gone() { ! kill -0 "$1" 2>/dev/null; }
within 30 gone "$first" || fail "the crashed box did not end"
restarted || within 1 restarted || fail "not started again within a second of the crash"
within 60 log_has 3 "os init ok" || fail "the box started again did not come up"
grep -q "STACK" "$root/tmp/orvexlog.txt" || fail "no backtrace"
[ -f "$root/chipsim/reboot-requested" ] || fail "no reboot request recorded"
grep -q "^run-box: orvexapp crashed (signal 11): starting it again$" "$root/launcher.out" ||
  fail "the launcher did not name the crash on a line of its own"
within 60 log_has 3 "start-up done" || fail "the box started again did not finish its start-up"
running_box && [ "$box" != "$first" ] || fail "no new orvexapp after the crash"

# A second start on the same folder: refused at once, naming the running box; it runs on.
# The running box may still trace; a refused start must not begin a start-up of its own.
starts=$(log_count "os init ok")
second=$(bash "$src/scripts/run-box.sh" "$app" "$root" 2>&1)
status=$?
[ "$status" -ne 0 ] || fail "a second box on the same folder was not refused"
echo "$second" | grep -q "already running (process $box)" || fail "the refusal does not name the running box: $second"
[ "$(log_count "os init ok")" -eq "$starts" ] || fail "the refused start began a start-up in the box log"
kill -0 "$box" 2>/dev/null || fail "the first box ended"
shot="$root/shot.png"
ORX_ROOT="$root" "$remote" --screenshot "$shot" || fail "the first box no longer answers after the refused start"
[ -s "$shot" ] || fail "no screenshot written"

kill -INT "$box"
wait "$launcher"
status=$?
launcher=""
[ "$status" -eq 0 ] || fail "the final Ctrl-C ended the launcher with $status"
[ -e "$root/chipsim/control.sock" ] && fail "control socket left behind at the end"
echo "box lifecycle ok"
