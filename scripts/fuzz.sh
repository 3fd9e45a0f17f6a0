#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (in build-fuzz) and runs each of them.
#   scripts/fuzz.sh          the short run of the tests: a fixed seed and number of inputs each
#   scripts/fuzz.sh 600      each target for 600 seconds; the corpus grows in build-fuzz/corpus
# Inputs that fail are kept as build-fuzz/crashes/<target>-*; rerun one with
#   build-fuzz/tests/fuzz/<target> <file>
# Without clang there is nothing to build: the script says so and succeeds.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
seconds=${1:-}
if ! command -v clang++ >/dev/null; then
  echo "FUZZ SKIPPED: clang++ not found"
  exit 0
fi
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEB_FUZZ=ON -DZEB_TESTS=OFF -DZEB_BENCH=OFF >/dev/null || exit 1
targets=(pcx_fuzz picture_fuzz text_file_fuzz record_codec_fuzz ordered_read_fuzz key_parser_fuzz)
cmake --build "$build" --target "${targets[@]}" >/dev/null || { echo "FUZZ FAILED: the build failed"; exit 1; }

# Seeds: the shipped logo, pictures with typed values, a few text lines, values of each kind,
# key sequences, a paste and terminal noise.
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"/{pcx_fuzz,picture_fuzz,text_file_fuzz,record_codec_fuzz,ordered_read_fuzz,key_parser_fuzz} "$build/crashes"
cp "$top/data/Logo.pcx" "$seeds/pcx_fuzz/"
i=0
for case in '\x04@n6.2\x00999.99' '\x2c@n22.2\x00123456789012.34' '\x02@n3\x00255' '\x01@d2\x0012/31/1999' \
            '\x03@s10\x00text' '\x00@n10.4\x00-1.5' '\x01N05\x0042' '\x13@n22.2\x00184467440737095517'; do
  printf "$case" >"$seeds/picture_fuzz/$((i++))"
done
printf 'first line\r\nsecond\n\nlast without end' >"$seeds/text_file_fuzz/lines"
printf '\r\r\n\n' >"$seeds/text_file_fuzz/ends"
printf '\x00\xff\xff\xff\xff\xff\xff\xff\x7f' >"$seeds/record_codec_fuzz/int"
printf '\x06\x00\x00\x00\x00\x00\x00\xf0\x7f' >"$seeds/record_codec_fuzz/real"
printf '\x0c\xc3\x86r\xc3\xb8 \xe2\x82\xac' >"$seeds/record_codec_fuzz/text"
printf '\x18' >"$seeds/record_codec_fuzz/null"
# Keys beyond code page 437, alike once converted, blank, of other types.
printf '\x05\x02\x07Caf\xc3\xa9\xe2\x80\x93\xc3\x98st\x02\x08Caf\xc3\xa9-Ost\x02\x00\x02\x01 \x83\x04\x01\x02\x03\x04\x00\x03*\x01' \
  >"$seeds/ordered_read_fuzz/keys"
printf '\x1b[A\x1bOP\x1b[1;5C\x1b[15~\x1b[Z\x1bx\x1b\xfe' >"$seeds/key_parser_fuzz/keys"
printf '\x1b[200~one\r\ntwo\tthree\x1b[A\x1b[201~' >"$seeds/key_parser_fuzz/paste"
printf '\x1b[M abc\x1b[[A\x1b[?1;2c\xf0\x20\xac' >"$seeds/key_parser_fuzz/noise"

failed=0
for target in "${targets[@]}"; do
  if [[ -n "$seconds" ]]; then
    corpus="$build/corpus/$target"
    args=(-max_total_time="$seconds")
  else
    corpus=$(mktemp -d)
    args=(-seed=1 -runs=300000 -max_total_time=10)
  fi
  mkdir -p "$corpus"
  log="$build/$target.log"
  "$build/tests/fuzz/$target" "${args[@]}" -malloc_limit_mb=256 -timeout=10 \
    -artifact_prefix="$build/crashes/$target-" "$corpus" "$seeds/$target" >"$log" 2>&1
  rc=$?
  [[ -z "$seconds" ]] && rm -rf "$corpus"
  done_line=$(grep -E '^Done [0-9]+ runs' "$log" | tail -1)
  if [[ $rc -ne 0 ]]; then
    failed=1
    echo "FUZZ FAILED: $target (see $log)"
    grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -5
  else
    echo "fuzz $target: ${done_line:-no summary}"
  fi
done
[[ $failed -eq 0 ]] && echo "FUZZ PASSED" || exit 1
