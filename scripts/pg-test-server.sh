#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests and benchmarks, in a directory of its own and
# reached only through a Unix socket there (or, given ADDRESS and PORT, on that TCP address too,
# trusted from its own subnet only).
#   pg-test-server.sh start DIR [ADDRESS PORT]   initialises and starts it; prints its libpq
#                                                connection string
#   pg-test-server.sh halt DIR    stops it at once, as a crash or an immediate shutdown would
#   pg-test-server.sh stop DIR    stops it and removes DIR
# The server refuses to run as root: as root, it runs as the user postgres (made when missing).
set -euo pipefail
action=${1:-}
dir=${2:-}
address=${3:-}
port=${4:-5432}
if [ -z "$action" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|halt|stop DIR [ADDRESS PORT]" >&2
  exit 2
fi

bin=""
for candidate in "$(command -v pg_ctl 2>/dev/null || true)" /usr/lib/postgresql/*/bin/pg_ctl; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then bin=$(dirname "$candidate"); break; fi
done

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$owner" -- "$@"
  else
    "$@"
  fi
}

owner=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  owner=postgres
  id "$owner" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$owner"
fi

case "$action" in
  start)
    if [ -z "$bin" ]; then
      echo "PostgreSQL (pg_ctl, initdb) is not installed" >&2
      exit 1
    fi
    mkdir -p "$dir"
    chown "$owner" "$dir" 2>/dev/null || true
    chmod 700 "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U zebdict -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
      as_owner "$bin/initdb" -D "$dir/data" -U zebdict -A trust -E UTF8 --no-locale >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
    # Without an address no TCP port: the socket in DIR is the only way in. Durability is not
    # wanted here. Each test process may hold a dozen connections, and ctest runs one process
    # per core.
    connections=$(( $(nproc 2>/dev/null || echo 8) * 25 + 100 ))
    if [ -n "$address" ]; then
      echo "host all all samenet trust" >>"$dir/data/pg_hba.conf"
    fi
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses='$address' -c port=$port -k $dir -c max_connections=$connections -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c shared_buffers=64MB" \
      start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    echo "host=${address:-$dir} port=$port dbname=postgres user=zebdict"
    ;;
  halt)
    if [ -n "$bin" ] && [ -d "$dir/data" ]; then
      as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    ;;
  stop)
    if [ -n "$bin" ] && [ -d "$dir/data" ]; then
      as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start|halt|stop DIR [ADDRESS PORT]" >&2
    exit 2
    ;;
esac
