#!/usr/bin/env bash
# Fuzzes the SI decoding for a bounded time: builds tests/fuzz/ with clang's libFuzzer under
# AddressSanitizer and UBSan (a build folder of its own, -DORX_FUZZ=ON), makes first inputs
# from the real captures and the sample network, and runs the three targets in turn, each for the
# time given: si_sections_fuzz (whole sections), ts_packets_fuzz (raw stream bytes through
# the packet sync and the demux's assembly) and dsmcc_dsi_fuzz (the DSI parser). Fails on any crash,
# read past a section, leak or parser-pool block left behind; the input that did it is kept
# in the build folder's fuzz-artifacts/ (turn it into a regression case in tests/).
#   fuzz_si.sh [ORVEXAPP] [SOURCE_DIR]     ctest passes both; ORVEXAPP is not used
# Settings: FUZZ_SECONDS (default 45), FUZZ_BUILD_DIR (default SOURCE_DIR/build/fuzz), FUZZ_BUILD_ONLY=1
# (build the targets and end: make test builds them with every core before the tests share the machine).
# Ends with 77 (skipped) when clang++-14 or libFuzzer's runtime is missing.
set -euo pipefail

src="${2:-$(cd "$(dirname "$0")/../.." && pwd)}"
seconds="${FUZZ_SECONDS:-45}"
build="${FUZZ_BUILD_DIR:-$src/build/fuzz}"

if ! command -v clang++-14 >/dev/null || ! ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "fuzz_si: clang++-14 with libFuzzer is not installed (clang-14, libclang-rt-14-dev); skipped"
  exit 77
fi

cmake -S "$src" -B "$build" -DORX_FLAVOUR=asan -DORX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" --target si_sections_fuzz ts_packets_fuzz dsmcc_dsi_fuzz si_fuzz_seeds
[ "${FUZZ_BUILD_ONLY:-}" = 1 ] && exit 0

fuzz="$build/tests/fuzz"
seeds="$build/fuzz-seeds"
corpus="$build/fuzz-corpus"      # kept between runs, so each run starts where the last ended
artifacts="$build/fuzz-artifacts"
mkdir -p "$seeds/sections" "$seeds/ts" "$seeds/dsi" "$corpus/sections" "$corpus/ts" "$corpus/dsi" "$artifacts"
networks=()
for dir in "$src"/build/*/network; do   # the sample network of any build: all are the same
  if [ -f "$dir/home.ts" ] && [ -f "$dir/c322000.ts" ]; then
    networks=("$dir/home.ts" "$dir/c322000.ts")
    break
  fi
done
"$fuzz/si_fuzz_seeds" "$seeds" ${networks[@]+"${networks[@]}"}

# Traces of the parsers are closed off (-close_fd_mask); libFuzzer's report still shows.
cd "$artifacts"
for target in sections:si_sections_fuzz ts:ts_packets_fuzz dsi:dsmcc_dsi_fuzz; do
  kind="${target%%:*}"
  "$fuzz/${target#*:}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 \
    -print_final_stats=1 -artifact_prefix="$artifacts/${kind}-" "$corpus/$kind" "$seeds/$kind"
done
