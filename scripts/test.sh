#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UBSan and every warning
# an error, runs every test and ends with a one-line summary. Exit status 0 only when every test
# passed.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" || exit 1
build="$top/build-test"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEB_SANITIZE=ON -DZEB_WERROR=ON >/dev/null || exit 1
cmake --build "$build" || { echo "TESTS FAILED: the build failed"; exit 1; }
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Graphviz and the font libraries it loads keep caches for the life of the process.
export LSAN_OPTIONS=suppressions=$top/tests/lsan.supp:print_suppressions=0
# A short run of the fuzz targets (about half a minute) when clang is there.
"$top/scripts/fuzz.sh" || { echo "TESTS FAILED: a fuzz target failed"; exit 1; }
# A throwaway PostgreSQL server for the tests that run on both drivers, stopped on every exit.
pg_dir=$(mktemp -d /tmp/zebdict-pg-XXXXXX)
trap '"$top/scripts/pg-test-server.sh" stop "$pg_dir"' EXIT
trap 'exit 130' INT TERM HUP
if ZEB_TEST_PG=$("$top/scripts/pg-test-server.sh" start "$pg_dir"); then
  export ZEB_TEST_PG
else
  echo "PostgreSQL could not be started: the postgresql.* tests skip"
fi
if ctest --test-dir "$build" --output-on-failure -j "$(nproc)"; then
  echo "ALL TESTS PASSED"
else
  echo "TESTS FAILED"
  exit 1
fi
