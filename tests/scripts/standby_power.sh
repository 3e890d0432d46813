#!/usr/bin/env bash
# The power key on the whole box, seeded with the bundled network's services: the home channel
# plays after start-up; STANDBY gives the red LED, closes display 0, stops the programme and
# every PAT, NIT, SDT, EIT and PMT filter of demux 0; MUTE, VOL_UP, a digit and CH_UP then change
# nothing; STANDBY again gives the green LED, display 0 and the home channel back. A key pressed
# while the box is leaving standby is lost. Everything is read from the control socket's state
# line and the box log; nothing waits a fixed time. Skipped (77) while the box has no state
# request. The real 3-second pauses are kept, so that a key surely falls into them.
set -u
app="$1"
src="$2"
dir="$(dirname "$app")"
remote="$dir/tools/orxremote"
scan="$dir/tools/orxscan"
network="$dir/network"
root="$(mktemp -d /tmp/orxstandby-XXXXXX)"
launcher=""
cleanup() {
  [ -n "$launcher" ] && kill "$launcher" 2>/dev/null
  for pid in $(box_pids); do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- state"; state; echo; echo "--- log"; tail -30 "$root/tmp/orvexlog.txt" 2>/dev/null; exit 1; }
log_count() { local n; n=$(grep -a -c -- "$1" "$root/tmp/orvexlog.txt" 2>/dev/null); echo "${n:-0}"; }
log_has() { [ "$(log_count "$2")" -ge "$1" ]; }
box_pids() { [ -n "$launcher" ] && pgrep -P "$launcher" -x orvexapp; }

# until COMMAND succeeds, polled every 0.05 s for at most $1 seconds
within() {
  local limit=$(( $1 * 20 )); shift
  for _ in $(seq 1 "$limit"); do "$@" && return 0; sleep 0.05; done
  return 1
}
state() { ORX_ROOT="$root" "$remote" --state 2>/dev/null; }
field() { state | tr ' ' '\n' | sed -n "s/^$1=//p"; }
is() { [ "$(field "$1")" = "$2" ]; }
key() { ORX_ROOT="$root" "$remote" "$@" > /dev/null 2>&1 || fail "keys $* not sent"; }
home_plays() { is av "0x200/0x201"; }
display0_open() { field displays | tr ',' '\n' | grep -qx 0; }
# None of the PIDs that SI collection filters: PAT, NIT, SDT, EIT, and the carrier's PMTs.
no_si_filters() { ! field dmx0 | tr ',' '\n' | grep -qiE '^0x(0|10|11|12|1[0-9a-f][0-9a-f])$'; }
standby_shown() { is led red && ! display0_open && is av - && no_si_filters; }
awake_shown() { is led green && display0_open && home_plays; }

mkdir -p "$root/flash"
"$scan" --help 2>&1 | grep -q -- --save-flash || { echo "SKIP: orxscan cannot seed a flash"; exit 77; }
"$scan" "$network" --save-flash "$root/flash/adb" > "$root/scan.out" 2>&1 || fail "the flash was not seeded"
bash "$src/scripts/run-box.sh" "$app" "$root" "$network" >> "$root/launcher.out" 2>&1 &
launcher=$!
within 60 state > /dev/null 2>&1 || fail "the box does not answer"
[ -n "$(field led)" ] || { echo "SKIP: the box has no state request"; exit 77; }

within 30 awake_shown || fail "the home channel does not play after start-up"
volume="$(field volume)"
mute="$(field mute)"

key STANDBY
within 20 log_has 1 "standby entered" || fail "no standby entered"
within 20 standby_shown || fail "standby not entered"
key MUTE VOL_UP 5 CH_UP
# The keys above reach the control task before this second STANDBY, which it handles in order.
key STANDBY
within 20 log_has 1 "standby left" || fail "no standby left"
within 20 awake_shown || fail "standby not left onto the home channel"
[ "$(field volume)" = "$volume" ] || fail "VOL_UP in standby changed the volume"
[ "$(field mute)" = "$mute" ] || fail "MUTE in standby changed the sound"

# Into standby and straight out: a MUTE pressed as the LED turns green falls into the pauses.
key STANDBY
within 20 log_has 2 "standby entered" || fail "standby not entered a second time"
key STANDBY
within 20 is led green || fail "the LED does not turn green"
key MUTE
log_has 2 "standby left" && fail "the MUTE came after the pauses, not in them"
within 20 log_has 2 "standby left" || fail "standby not left the second time"
within 20 awake_shown || fail "not on the home channel after the second standby"
[ "$(field mute)" = "$mute" ] || fail "a MUTE pressed in the pauses was taken"
# A MUTE now is taken: the one before was lost, not delayed.
key MUTE
within 20 eval '[ "$(field mute)" != "$mute" ]' || fail "keys are not accepted after the pauses"
exit 0
