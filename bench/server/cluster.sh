#!/usr/bin/env bash
# Cluster figures of quillo-server, each next to its baseline from the same run: one node alone,
# one node in cluster mode (the Redis hop), and three nodes on 127.0.0.1..3 sharing one port, all
# on the same total of clients. Its own redis-server on a Unix socket in a temporary folder.
#   bench/server/cluster.sh [BUILD_DIR]   (default: build; needs bin/quillo-server and bin/quillo-load)
#   QUILLO_BENCH_SECONDS=N      sending time per run (default 10)
#   QUILLO_BENCH_CLIENTS=N      clients of the line runs (default 3000)
#   QUILLO_BENCH_RATE=R         lines per second offered (default 300)
#   QUILLO_BENCH_IDLE=N         idle clients over three nodes (default 30000)
#   QUILLO_BENCH_HOLD=S         seconds the idle crowd is held once joined (default 5)
#   QUILLO_BENCH_KEEPALIVE=S    a keep-alive from each idle client every S seconds (default none)
#   QUILLO_BENCH_NODE_CPUS=A,B,C  one core per node (default 0,1,2)
#   QUILLO_BENCH_REDIS_CPUS=L   redis-server's cores (default 3)
#   QUILLO_BENCH_LOAD_CPUS=L    the generators' cores (default 3-5)
#   QUILLO_BENCH_RUNS="lines idle"  which parts to run (default both)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
bin=$build/bin
seconds=${QUILLO_BENCH_SECONDS:-10}
clients=${QUILLO_BENCH_CLIENTS:-3000}
rate=${QUILLO_BENCH_RATE:-300}
idle=${QUILLO_BENCH_IDLE:-30000}
hold=${QUILLO_BENCH_HOLD:-5}
keepalive=()
[ -n "${QUILLO_BENCH_KEEPALIVE:-}" ] && keepalive=(--keepalive-every "$QUILLO_BENCH_KEEPALIVE")
IFS=, read -r -a node_cpus <<<"${QUILLO_BENCH_NODE_CPUS:-0,1,2}"
redis_cpus=${QUILLO_BENCH_REDIS_CPUS:-3}
load_cpus=${QUILLO_BENCH_LOAD_CPUS:-3-5}

for tool in "$bin/quillo-server" "$bin/quillo-load"; do
    [ -x "$tool" ] || { echo "missing $tool: build the targets quillo-server and quillo-load" >&2; exit 2; }
done
command -v redis-server >/dev/null || { echo "redis-server is not installed" >&2; exit 2; }
# Each generator process holds at most this many sockets; the idle crowd is split to fit.
ulimit -n "$(ulimit -Hn)"
per_process=$(($(ulimit -n) - 200))

work=$(mktemp -d)
socket=$work/redis.sock
redis_pid=
node_pids=()
stop_nodes() {
    for pid in "${node_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "${node_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    node_pids=()
}
cleanup() {
    stop_nodes
    if [ -n "$redis_pid" ]; then kill -TERM "$redis_pid" 2>/dev/null || true; wait "$redis_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

free_port() {
    local port
    while :; do
        port=$((20000 + RANDOM % 12000))
        ss -Htan "sport = :$port or dport = :$port" | grep -q . || { echo "$port"; return; }
    done
}

# CPU seconds (user + system) and peak RSS in MB, from /proc.
cpu_s() { awk -v t="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%.2f", ($12 + $13) / t }' "/proc/$1/stat"; }
peak_mb() { awk '/^VmHWM/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }

start_redis() {
    taskset -c "$redis_cpus" redis-server --port 0 --unixsocket "$socket" --save '' --appendonly no \
        --dir "$work" >"$work/redis.log" 2>&1 &
    redis_pid=$!
    for _ in $(seq 300); do
        [ -S "$socket" ] && return 0
        sleep 0.05
    done
    echo "redis-server did not start:" >&2
    cat "$work/redis.log" >&2
    exit 1
}

start_nodes() { # count cluster|alone: nodes on 127.0.0.1.. on one port, each on a core of its own
    port=$(free_port)
    local n
    for n in $(seq "$1"); do
        local args=(--listen "127.0.0.$n:$port" --threads 1)
        [ "$2" = cluster ] && args+=(--cluster "unix:$socket" --node "n$n")
        taskset -c "${node_cpus[$((n - 1))]}" "$bin/quillo-server" "${args[@]}" >"$work/node$n.log" 2>&1 &
        node_pids+=($!)
    done
    for n in $(seq "$1"); do
        local up=
        for _ in $(seq 300); do
            ss -Hltn "src 127.0.0.$n and sport = :$port" | grep -q . && { up=1; break; }
            sleep 0.1
        done
        [ -n "$up" ] || { echo "node $n did not come up:" >&2; cat "$work"/node*.log >&2; exit 1; }
    done
}

targets() { # count
    local n list=
    for n in $(seq "$1"); do list+="${list:+,}127.0.0.$n:$port"; done
    echo "$list"
}

results=$work/results
: >"$results"
measure() { # label nodes mode [load options...]: one set of nodes, generators split to fit, then stats
    local label=$1 nodes=$2 mode=$3
    shift 3
    echo "== $label" >&2
    start_nodes "$nodes" "$mode"
    local redis_before
    redis_before=$(cpu_s "$redis_pid")
    local total=$clients processes=1
    [[ " $* " == *" --idle "* ]] && total=$idle
    processes=$(((total + per_process - 1) / per_process))
    local p gens=()
    for p in $(seq 0 $((processes - 1))); do
        local first=$((total * p / processes)) next=$((total * (p + 1) / processes))
        timeout 400 taskset -c "$load_cpus" "$bin/quillo-load" --label "$label.$p" --target "$(targets "$nodes")" \
            --server-pid "${node_pids[0]}" --clients $((next - first)) --first-client "$first" "$@" \
            >>"$results" 2>&1 &
        gens+=($!)
    done
    # The peak while the clients are there: the clients' leaving at the end is not part of it.
    local sampler
    (
        while :; do
            for n in $(seq "$nodes"); do
                awk -v n="$n" '/^VmRSS/ { print n, $2 }' "/proc/${node_pids[$((n - 1))]}/status" 2>/dev/null
            done
            sleep 0.5
        done
    ) >"$work/rss.$label" &
    sampler=$!
    for p in "${gens[@]}"; do wait "$p" || echo "RESULT label=$label failed=1" >>"$results"; done
    kill "$sampler" 2>/dev/null || true
    wait "$sampler" 2>/dev/null || true
    local n stats=
    for n in $(seq "$nodes"); do
        stats+=" node${n}_cpu_s=$(cpu_s "${node_pids[$((n - 1))]}") node${n}_peak_mb=$(peak_mb "${node_pids[$((n - 1))]}")"
        stats+=" node${n}_held_peak_mb=$(awk -v n="$n" '$1 == n && $2 > m { m = $2 } END { printf "%.0f", m / 1024 }' \
            "$work/rss.$label")"
    done
    [ "$mode" = cluster ] && stats+=" redis_cpu_s=$(awk -v a="$(cpu_s "$redis_pid")" -v b="$redis_before" \
        'BEGIN { printf "%.2f", a - b }') redis_peak_mb=$(peak_mb "$redis_pid")"
    echo "STATS label=$label$stats" >>"$results"
    grep -E "label=${label}[. ]" "$results" >&2
    stop_nodes
}

echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores shared with other work;" \
    "nodes on cores ${node_cpus[*]}, redis on $redis_cpus, generators on $load_cpus"
start_redis
lines=(--window 0 --rate "$rate" --seconds "$seconds" --drain 20 --threads 4 --join-seconds 120
    --connect-concurrency 512)
runs=" ${QUILLO_BENCH_RUNS:-lines idle} "
if [[ $runs == *" lines "* ]]; then
    measure alone 1 alone "${lines[@]}"
    measure cluster-1 1 cluster "${lines[@]}"
    measure cluster-3 3 cluster "${lines[@]}"
fi
[[ $runs == *" idle "* ]] &&
    measure idle-3 3 cluster --idle --hold "$hold" "${keepalive[@]}" --join-seconds 60 --connect-concurrency 512 \
        --threads 2

field() { # label key: the first generator's figure
    grep -E "label=$1(\.0)? " "$results" | tr ' ' '\n' | sed -n "s/^$2=//p" | head -1
}
echo
echo "Summary (load average at end: $(cut -d' ' -f1-3 /proc/loadavg)); lines/s counts deliveries to readers"
if [[ $runs == *" lines "* ]]; then
    printf "%-10s %12s %8s %8s %8s %6s  %s\n" run lines/s p50_ms p99_ms max_ms lost "CPU s and peak MB"
    for l in alone cluster-1 cluster-3; do
        printf "%-10s %12s %8s %8s %8s %6s  %s\n" "$l" "$(field "$l" deliveries_per_s)" "$(field "$l" p50_ms)" \
            "$(field "$l" p99_ms)" "$(field "$l" max_ms)" "$(field "$l" lost_lines)" \
            "$(grep "^STATS label=$l " "$results" | cut -d' ' -f3-)"
    done
    awk -v a="$(field alone p50_ms)" -v b="$(field cluster-1 p50_ms)" -v c="$(field alone p99_ms)" \
        -v d="$(field cluster-1 p99_ms)" 'BEGIN { printf "Redis hop, one node: p50 %+.2f ms, p99 %+.2f ms\n", b - a, d - c }'
    # Redis CPU over the whole run, logins included, so this is an upper bound for lines alone.
    awk -v r="$(field cluster-3 lines_sent)" -v s="$(field cluster-3 send_s)" -v c="$(grep '^STATS label=cluster-3 ' "$results" |
        tr ' ' '\n' | sed -n 's/^redis_cpu_s=//p')" \
        'BEGIN { if (r > 0) printf "Redis CPU per 1,000 lines/s over three nodes: %.3f cores\n", c / s / (r / s / 1000) }'
fi
if [[ $runs == *" idle "* ]]; then
    sum() { # key: over the idle generators
        grep -E "label=idle-3\.[0-9]+ " "$results" | tr ' ' '\n' | sed -n "s/^$1=//p" | awk '{ s += $1 } END { print s + 0 }'
    }
    join_s=$(grep -E "label=idle-3\.[0-9]+ " "$results" | tr ' ' '\n' | sed -n 's/^join_s=//p' | sort -g | tail -1)
    echo "idle-3: $(sum joined) of $idle joined within $join_s s, $(sum closed_while_held) dropped while held;" \
        "$(grep '^STATS label=idle-3 ' "$results" | cut -d' ' -f3-)"
fi
