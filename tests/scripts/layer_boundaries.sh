#!/usr/bin/env bash
# Layers call down; a lower layer reaches a higher one only through a table or callback that
# the higher one registers. So: no weak symbols in the product, and no include from a lower
# folder to a higher one except the two upward calls the design names, each with its comment.
set -u
app="$1"
src="$2"
dir="$(dirname "$app")"
bad=0

# Header-only helpers that both libraries share rank lowest; the chip stand-in is a library of
# its own below liborxmw, so it comes next.
layers="platform/common platform/chipsim platform/os platform/hal si db gfx app screens pvr update main"
allowed="platform/hal/demux_hal.cpp:si/demux_manager.h platform/hal/irrx.cpp:pvr/ts_recording.h"

cd "$src" || exit 1
# Folders of layers still to come are absent; grep then reports 2 for them, so read its output.
weak=$(grep -rns --include='*.cpp' --include='*.h' '__attribute__((weak))' $layers)
if [ -n "$weak" ]; then
  echo "FAIL: weak symbols in product sources:"
  echo "$weak"
  bad=1
fi
# Toolchain start-up symbols aside, the library references nothing weakly.
weak=$(nm -D "$dir/liborxmw.so" | awk '$1 == "w" || $1 == "v" || $1 == "V" || $1 == "W" {print $2}' |
       grep -vE '^(_ITM_|__gmon_start__|__cxa_finalize|__asan|__lsan|__ubsan|__sanitizer|__tsan)' || true)
if [ -n "$weak" ]; then
  echo "FAIL: liborxmw.so has weak symbols: $weak"
  bad=1
fi

# Each include of a higher folder, with the line above it.
upward=$(find $layers \( -name '*.cpp' -o -name '*.h' \) -print0 2>/dev/null | xargs -0 awk -v layers="$layers" '
  function rank(path,   i) {
    for (i = 1; i <= n; ++i) if (index(path, order[i] "/") == 1) return i
    return 0
  }
  BEGIN { n = split(layers, order, " ") }
  FNR == 1 { prev = "" }
  {
    if (match($0, /^[ \t]*#include "[^"]+"/)) {
      header = $0
      sub(/^[ \t]*#include "/, "", header)
      sub(/".*/, "", header)
      if (rank(header) > rank(FILENAME)) print FILENAME ":" header "\t" prev
    }
    prev = $0
  }')
while IFS=$'\t' read -r pair above; do
  [ -n "$pair" ] || continue
  case " $allowed " in
    *" $pair "*)
      case "$above" in
        "// Upward by design:"*) ;;
        *) echo "FAIL: $pair lacks its one-line comment"; bad=1 ;;
      esac ;;
    *) echo "FAIL: $pair includes a higher layer"; bad=1 ;;
  esac
done <<< "$upward"

[ $bad -eq 0 ] && echo "layers call down only"
exit $bad
