#!/usr/bin/env bash
# Installs what is missing, builds zebdict and starts it on a data directory
# (the first argument, default ~/zebdict-data). The five data files live there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=OFF -DZEB_BENCH=OFF >/dev/null
cmake --build "$top/build" --target zebdict
data=${1:-$HOME/zebdict-data}
mkdir -p "$data"
cd "$data"
exec "$top/build/zebdict"
