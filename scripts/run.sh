#!/usr/bin/env bash
# Installs what the program needs when missing, builds zebdict (the program only: no tests, no
# benchmarks) and starts it on a data directory (the first argument, default ~/zebdict-data).
# The five data files live there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" --program
build="$top/build"
log="$build/build.log"
mkdir -p "$build"
[ -f "$build/zebdict" ] || echo "Building zebdict (the first build takes from half a minute to a few minutes)..."
# The compiler's output goes to the log, so that the program starts on a clean screen; it is
# shown when the build fails.
if ! { cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=OFF -DZEB_BENCH=OFF &&
       cmake --build "$build" --target zebdict; } >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "The build failed; the whole output is in $log" >&2
  exit 1
fi
data=${1:-$HOME/zebdict-data}
mkdir -p "$data"
cd "$data"
exec "$build/zebdict"
