#!/usr/bin/env bash
# Load benchmark of quillo-server, with Debian's ngircd on the same pattern as the reference.
# Everything runs on loopback, each run bounded in time; the servers are started and stopped here.
#   bench/server/run.sh [BUILD_DIR]       (default: build; needs bin/quillo-server and bin/quillo-load)
#   QUILLO_BENCH_SECONDS=N   sending time per run (default 10)
#   QUILLO_BENCH_THREADS=N   generator threads and server event loops (default 8)
#   QUILLO_BENCH_IDLE=N      idle clients of the memory run (default 10000)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
bin=$build/bin
seconds=${QUILLO_BENCH_SECONDS:-10}
threads=${QUILLO_BENCH_THREADS:-8}
idle=${QUILLO_BENCH_IDLE:-10000}
window=256

for tool in "$bin/quillo-server" "$bin/quillo-load"; do
    [ -x "$tool" ] || { echo "missing $tool: build the targets quillo-server and quillo-load" >&2; exit 2; }
done
command -v ngircd >/dev/null || { echo "ngircd is not installed (apt-get install ngircd)" >&2; exit 2; }
# Ten thousand clients in one process and ten thousand sockets in the server.
ulimit -n "$(ulimit -Hn)"

work=$(mktemp -d)
server_pid=
cleanup() {
    if [ -n "$server_pid" ]; then kill -TERM "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

free_port() {
    local port
    while :; do
        port=$((20000 + RANDOM % 30000))
        ss -Hltn "sport = :$port" | grep -q . || { echo "$port"; return; }
    done
}

wait_listening() { # port
    for _ in $(seq 100); do
        ss -Hltn "sport = :$1" | grep -q . && return 0
        sleep 0.1
    done
    echo "server did not come up on port $1" >&2
    return 1
}

start_quillo() {
    port=$(free_port)
    "$bin/quillo-server" --listen "127.0.0.1:$port" --threads "$threads" >"$work/quillo.log" 2>&1 &
    server_pid=$!
    wait_listening "$port"
}

start_ngircd() {
    port=$(free_port)
    # Penalties off and no per-address limit, so that the generator's pace is the only limit.
    cat >"$work/ngircd.conf" <<CONF
[Global]
Name = load.test
Info = load reference
Listen = 127.0.0.1
Ports = $port
MotdPhrase = "load"
ServerUID = nobody
ServerGID = nogroup
[Limits]
MaxConnections = 0
MaxConnectionsIP = 0
MaxJoins = 0
MaxNickLength = 9
MaxPenaltyTime = 0
PingTimeout = 600
PongTimeout = 600
[Options]
DNS = no
Ident = no
PAM = no
CONF
    ngircd -n -f "$work/ngircd.conf" >"$work/ngircd.log" 2>&1 &
    server_pid=$!
    wait_listening "$port"
}

stop_server() {
    kill -TERM "$server_pid"
    wait "$server_pid" || true
    server_pid=
}

# The figures depend on what else the machine runs; the load average goes with them.
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
results="$work/results"
: >"$results"
load() { # label dialect [load options...]
    local label=$1 dialect=$2
    shift 2
    echo "== $label" >&2
    timeout 300 "$bin/quillo-load" --label "$label" --dialect "$dialect" --port "$port" --server-pid "$server_pid" \
        --threads "$threads" "$@" | tee -a "$results" >&2 || echo "RESULT label=$label failed=1" >>"$results"
}

field() { # label key
    grep "label=$1 " "$results" | tr ' ' '\n' | sed -n "s/^$2=//p" | head -1
}

# 1. Throughput at N = 200, the same window for both.
start_quillo
load quillo-200 quillo --clients 200 --window $window --seconds "$seconds"
stop_server
start_ngircd
# ngircd's listen backlog is short: fewer logins at once keep its SYN queue from overflowing.
load ngircd-200 irc --clients 200 --window $window --seconds "$seconds" --connect-concurrency 8 --join-seconds 120
stop_server

# 2. Latency at N = 1000 with 2000 lines/s offered.
start_quillo
load quillo-1000 quillo --clients 1000 --window 0 --rate 2000 --seconds "$seconds" --drain 20
stop_server
start_ngircd
load ngircd-1000 irc --clients 1000 --window 0 --rate 2000 --seconds "$seconds" --drain 20 \
    --connect-concurrency 8 --join-seconds 120
stop_server

# 3. Many idle clients: memory and join time.
start_quillo
load quillo-idle quillo --idle --clients "$idle" --hold 5 --join-seconds 60 --connect-concurrency 512
stop_server

echo
echo "Summary (load average at end: $(cut -d' ' -f1-3 /proc/loadavg))"
q=$(field quillo-200 deliveries_per_s); n=$(field ngircd-200 deliveries_per_s)
awk -v q="$q" -v n="$n" -v w="$window" 'BEGIN { r = (n > 0) ? q / n : 0; v = (r >= 2) ? "PASS" : "FAIL";
    printf "N=200 window=%d: quillo %.0f, ngircd %.0f deliveries/s, ratio %.2f (target >= 2) %s\n", w, q, n, r, v }'
awk -v p="$(field quillo-1000 p99_ms)" -v l="$(field quillo-1000 lost_deliveries)" \
    -v np="$(field ngircd-1000 p99_ms)" -v nl="$(field ngircd-1000 lost_deliveries)" \
    'BEGIN { v = (p + 0 < 20 && l == "0") ? "PASS" : "FAIL";
    printf "N=1000 at 2000 lines/s: quillo p99 %s ms, lost %s (target < 20 ms, 0) %s; ngircd p99 %s ms, lost %s\n", p, l, v, np, nl }'
awk -v r="$(field quillo-idle server_peak_rss_mb)" -v j="$(field quillo-idle joined)" \
    -v s="$(field quillo-idle join_s)" -v n="$idle" \
    'BEGIN { v = (j + 0 == n && s + 0 < 60 && r + 0 < 200) ? "PASS" : "FAIL";
    printf "%d idle: joined %s in %s s, server peak RSS %s MB (target all within 60 s, < 200 MB) %s\n", n, j, s, r, v }'
