#!/usr/bin/env bash
# TLS against the plain port of the same server build, in the same run: fan-out with one line in
# flight per client, a rated load, handshakes per second on one core, and the size of an idle
# TLS client. The certificate is made here, in a temporary folder.
#   bench/server/tls.sh [BUILD_DIR]    (default: build; needs bin/quillo-server and bin/quillo-load)
#   QUILLO_BENCH_SECONDS=N       sending time per run (default 10)
#   QUILLO_BENCH_SERVER_CPUS=L   cores the server may use (default 0,1)
#   QUILLO_BENCH_IDLE=N          clients of the idle and handshake runs (default 2000)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
bin=$build/bin
seconds=${QUILLO_BENCH_SECONDS:-10}
server_cpus=${QUILLO_BENCH_SERVER_CPUS:-0,1}
idle=${QUILLO_BENCH_IDLE:-2000}
one_cpu=${server_cpus%%[,-]*}
ulimit -n "$(ulimit -Hn)"

work=$(mktemp -d)
server_pid=
stop_server() {
    if [ -n "$server_pid" ]; then kill -TERM "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
    server_pid=
}
trap 'stop_server; rm -rf "$work"' EXIT

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=localhost \
    -addext subjectAltName=DNS:localhost -addext basicConstraints=critical,CA:TRUE \
    -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null

plain_port=$((20000 + RANDOM % 6000))
tls_port=$((plain_port + 6000))
start_server() { # cpus threads
    taskset -c "$1" "$bin/quillo-server" --threads "$2" --listen "127.0.0.1:$plain_port" \
        --listen-tls "127.0.0.1:$tls_port" --tls-cert "$work/cert.pem" --tls-key "$work/key.pem" \
        >"$work/server.out" 2>"$work/server.err" &
    server_pid=$!
    for _ in $(seq 100); do grep -q listening "$work/server.out" && return 0; sleep 0.05; done
    cat "$work/server.err" >&2
    return 1
}
load() { # label port-kind args...
    local label=$1 kind=$2
    shift 2
    local target=(--port "$plain_port")
    [ "$kind" = tls ] && target=(--port "$tls_port" --tls-ca "$work/cert.pem")
    timeout 300 "$bin/quillo-load" --label "$label" "${target[@]}" --server-pid "$server_pid" "$@"
}

threads=$(taskset -c "$server_cpus" nproc)
for kind in plain tls; do
    start_server "$server_cpus" "$threads"
    load "$kind-200x1" "$kind" --clients 200 --client-window 1 --window 0 --seconds "$seconds" --drain 10
    stop_server
    start_server "$server_cpus" "$threads"
    load "$kind-1000@2000" "$kind" --clients 1000 --window 0 --rate 2000 --seconds "$seconds" --drain 20
    stop_server
    # A fresh server each: its peak size is that of the idle crowd.
    start_server "$server_cpus" "$threads"
    load "$kind-idle" "$kind" --idle --clients "$idle" --hold 3 --join-seconds 120 --connect-concurrency 256
    stop_server
    # One loop on one core: the join time of a crowd is its handshakes (and logins) per second.
    start_server "$one_cpu" 1
    load "$kind-join-1core" "$kind" --idle --clients "$idle" --hold 1 --join-seconds 120 --connect-concurrency 64
    stop_server
done
