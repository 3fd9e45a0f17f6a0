#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing zebdict need, when missing.
# With --program only those the program itself needs (scripts/run.sh): the tests' and the
# benchmarks' packages (a PostgreSQL server and a browser among them) and the export formats'
# parsers take most of the time of a first install.
set -euo pipefail

program=(g++ cmake ninja-build pkg-config libsqlite3-dev libpq-dev libncurses-dev libcli11-dev nlohmann-json3-dev
         libgraphviz-dev)
tests=(sqlite3 postgresql libgtest-dev libgmock-dev libbenchmark-dev tmux chromium)
for_tests=true
[ "${1:-}" = "--program" ] && for_tests=false

packages=("${program[@]}")
$for_tests && packages+=("${tests[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
# node runs the parsers of the export formats in the tests; a node that came with its own npm
# (not Debian's packages) is taken as it is.
if $for_tests; then
  command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "zebdict needs these packages (or your system's equivalents): ${missing[*]}" >&2
    exit 1
  fi
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}" >/dev/null
fi
$for_tests || exit 0

# The parsers of the export formats (DBML, Mermaid, JSON Schema) at the versions that
# tests/parsers/package-lock.json pins, from the npm registry. Without them the tests that use
# them skip and say so, so a failed download does not stop the build.
parsers="$(cd "$(dirname "$0")/.." && pwd)/tests/parsers"
if command -v npm >/dev/null 2>&1 &&
   ! cmp -s "$parsers/package-lock.json" "$parsers/node_modules/.installed-lock.json"; then
  echo "Installing the export formats' parsers into tests/parsers"
  if npm ci --prefix "$parsers" --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null; then
    cp "$parsers/package-lock.json" "$parsers/node_modules/.installed-lock.json"
  else
    echo "npm could not install the parsers: the tests that use them skip" >&2
  fi
fi
