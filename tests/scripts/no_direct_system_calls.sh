#!/usr/bin/env bash
# Every shell command goes through the sandbox's runner: no binary may import system().
set -u
app="$1"
dir="$(dirname "$app")"
bad=0
for f in "$dir"/liborxmw.so "$dir"/liborxchipsim.so "$app"; do
  if nm -D --undefined-only "$f" | grep -qwE 'system|__wrap_system|popen'; then
    echo "FAIL: $f imports system() or popen()"
    bad=1
  fi
done
[ $bad -eq 0 ] && echo "no direct shell calls"
exit $bad
