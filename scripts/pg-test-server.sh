#!/usr/bin/env bash
# Throwaway PostgreSQL servers for the tests and benchmarks, in a directory of their own and
# reached only through Unix sockets there (one server may listen on a TCP address as well).
#   pg-test-server.sh start DIR       one server; prints its libpq connection string
#   pg-test-server.sh start DIR ADDRESS PORT
#                                     the same, listening on ADDRESS:PORT too and trusting the
#                                     clients of ADDRESS's own subnet; the string names ADDRESS
#   pg-test-server.sh start-pair DIR  a primary and a streaming standby with synchronous
#                                     replication; prints a connection string naming both that
#                                     reaches whichever is the primary
#   pg-test-server.sh restart DIR     restarts the (primary) server (pg_ctl restart -m fast)
#   pg-test-server.sh halt DIR        stops the one server of DIR at once (-m immediate), as a
#                                     crash would, and keeps DIR
#   pg-test-server.sh failover DIR    of a pair: stops the primary with -m immediate, promotes the
#                                     standby, then makes the old primary a standby of the new one
#   pg-test-server.sh stop DIR        stops every server of DIR and removes DIR
# Exit status 3: the server programs are missing. The server refuses to run as root: as root,
# it runs as the user postgres (made when missing).
set -euo pipefail
action=${1:-}
dir=${2:-}
address=${3:-}
port=${4:-5432}
usage() {
  echo "usage: $0 start|start-pair|restart|halt|failover|stop DIR [ADDRESS PORT]" >&2
  exit 2
}
if [ -z "$action" ] || [ -z "$dir" ]; then usage; fi

bin=""
for candidate in "$(command -v pg_ctl 2>/dev/null || true)" /usr/lib/postgresql/*/bin/pg_ctl; do
  # A pg_ctl on the PATH may be a link into the server's own directory, which has the rest.
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then bin=$(dirname "$(readlink -f "$candidate")"); break; fi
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

need_server_programs() {
  if [ -z "$bin" ]; then
    echo "PostgreSQL (pg_ctl, initdb) is not installed" >&2
    exit 3
  fi
}

# Each test process may hold a dozen connections, and ctest runs one process per core.
connections=$(( $(nproc 2>/dev/null || echo 8) * 25 + 100 ))

# No TCP port unless DIR/tcp names an address and a port: the socket directory is the only way
# in. Durability against a machine crash is not wanted here (fsync off): a server stopped with
# -m immediate still finds its writes in the page cache. A pair replicates synchronously, so a
# commit is acknowledged only once the standby has it.
server_options() {  # SOCKET_DIR single|pair
  local listen="" on=5432
  if [ -f "$dir/tcp" ]; then read -r listen on <"$dir/tcp"; fi
  local options="-c listen_addresses='$listen' -c port=$on -k $1 -c max_connections=$connections -c fsync=off -c full_page_writes=off -c shared_buffers=64MB"
  if [ "$2" = pair ]; then
    options="$options -c synchronous_commit=on -c synchronous_standby_names='*' -c wal_retrieve_retry_interval=100ms"
  else
    options="$options -c synchronous_commit=off"
  fi
  echo "$options"
}

start_server() {  # DATA_DIR SOCKET_DIR single|pair
  as_owner "$bin/pg_ctl" -D "$1" -l "$1.log" -w -t 60 -o "$(server_options "$2" "$3")" start >/dev/null ||
    { cat "$1.log" >&2; exit 1; }
}

init_server() {  # DATA_DIR
  as_owner "$bin/initdb" -D "$1" -U zebdict -A trust -E UTF8 --locale=C.UTF-8 >"$1.initdb.log" 2>&1 ||
    as_owner "$bin/initdb" -D "$1" -U zebdict -A trust -E UTF8 --no-locale >"$1.initdb.log" 2>&1 ||
    { cat "$1.initdb.log" >&2; exit 1; }
}

make_dir() {  # DIR
  mkdir -p "$1"
  chown "$owner" "$1" 2>/dev/null || true
  chmod 700 "$1"
}

# A standby of the primary whose socket is in PRIMARY_SOCKET, in NODE (its socket directory).
start_standby() {  # NODE PRIMARY_SOCKET
  rm -rf "$1/data"
  as_owner "$bin/pg_basebackup" -D "$1/data" -R -X stream -h "$2" -U zebdict >"$1/data.basebackup.log" 2>&1 ||
    { cat "$1/data.basebackup.log" >&2; exit 1; }
  start_server "$1/data" "$1" pair
  # Until the standby replicates synchronously, commits on the primary would wait.
  for _ in $(seq 1 300); do
    if [ "$("$bin/psql" -h "$2" -U zebdict -d postgres -Atc "SELECT count(*) FROM pg_stat_replication WHERE sync_state = 'sync'" 2>/dev/null)" = 1 ]; then
      return 0
    fi
    sleep 0.1
  done
  echo "the standby in $1 did not start replicating" >&2
  exit 1
}

pair_string() {
  echo "host=$dir/a,$dir/b port=5432,5432 dbname=postgres user=zebdict target_session_attrs=read-write"
}

case "$action" in
  start)
    need_server_programs
    make_dir "$dir"
    init_server "$dir/data"
    if [ -n "$address" ]; then
      echo "$address $port" >"$dir/tcp"
      echo "host all all samenet trust" >>"$dir/data/pg_hba.conf"
    fi
    start_server "$dir/data" "$dir" single
    echo "host=${address:-$dir} port=$port dbname=postgres user=zebdict"
    ;;
  start-pair)
    need_server_programs
    make_dir "$dir"
    make_dir "$dir/a"
    make_dir "$dir/b"
    init_server "$dir/a/data"
    start_server "$dir/a/data" "$dir/a" pair
    start_standby "$dir/b" "$dir/a"
    echo a >"$dir/primary"
    pair_string
    ;;
  restart)
    need_server_programs
    if [ -f "$dir/primary" ]; then
      node="$dir/$(cat "$dir/primary")"
      as_owner "$bin/pg_ctl" -D "$node/data" -l "$node/data.log" -w -t 60 -m fast -o "$(server_options "$node" pair)" restart >/dev/null
    else
      as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/data.log" -w -t 60 -m fast -o "$(server_options "$dir" single)" restart >/dev/null
    fi
    ;;
  halt)
    need_server_programs
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null
    ;;
  failover)
    need_server_programs
    [ -f "$dir/primary" ] || { echo "$dir holds no pair" >&2; exit 1; }
    old=$(cat "$dir/primary")
    new=$([ "$old" = a ] && echo b || echo a)
    as_owner "$bin/pg_ctl" -D "$dir/$old/data" -m immediate -w stop >/dev/null
    as_owner "$bin/pg_ctl" -D "$dir/$new/data" -w -t 60 promote >/dev/null
    echo "$new" >"$dir/primary"
    start_standby "$dir/$old" "$dir/$new"
    ;;
  stop)
    if [ -n "$bin" ]; then
      for data in "$dir/data" "$dir/a/data" "$dir/b/data"; do
        [ -d "$data" ] && as_owner "$bin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
      done
    fi
    rm -rf "$dir"
    ;;
  *)
    usage
    ;;
esac
