#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing zebdict need, when missing.
# With --program only those the program itself needs (scripts/run.sh): the tests' and the
# benchmarks' packages (a PostgreSQL server among them) take most of the time of a first install.
set -euo pipefail

program=(g++ cmake ninja-build pkg-config libsqlite3-dev libpq-dev libncurses-dev libcli11-dev nlohmann-json3-dev
         libgraphviz-dev)
tests=(sqlite3 postgresql libgtest-dev libgmock-dev libbenchmark-dev tmux chromium)

packages=("${program[@]}")
[ "${1:-}" = "--program" ] || packages+=("${tests[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "zebdict needs these packages (or your system's equivalents): ${missing[*]}" >&2
  exit 1
fi
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}" >/dev/null
