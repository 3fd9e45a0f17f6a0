#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks (Release) and runs every one of them; then
# prints each goal line again, together, and ends with ALL GOALS MET or GOALS MISSED.
# Extra arguments go to every benchmark program (for example --benchmark_filter=Scan).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" || exit 1
build="$top/build-bench"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=OFF -DZEB_BENCH=ON >/dev/null || exit 1
cmake --build "$build" || { echo "GOALS MISSED: the build failed"; exit 1; }
goals=$(mktemp)
# A throwaway PostgreSQL server for the PostgreSQL benchmarks, stopped at the end.
pg_dir=$(mktemp -d /tmp/zebdict-bench-pg-XXXXXX)
trap 'rm -f "$goals"; "$top/scripts/pg-test-server.sh" stop "$pg_dir"' EXIT
trap 'exit 130' INT TERM HUP
if ZEB_BENCH_PG=$("$top/scripts/pg-test-server.sh" start "$pg_dir"); then
  export ZEB_BENCH_PG
else
  echo "PostgreSQL could not be started: the PostgreSQL benchmarks are skipped"
fi
status=0
for program in "$build"/bench/*_bench; do
  echo "== $(basename "$program")"
  "$program" "$@" | tee -a "$goals" || status=1
done
echo
echo "== goals"
grep -E "\(goal" "$goals"
if [ $status -ne 0 ] || grep -q "MISSED" "$goals"; then
  echo "GOALS MISSED"
  exit 1
fi
echo "ALL GOALS MET"
