#!/usr/bin/env bash
# Load benchmark of quillo-server, with Debian's ngircd running the same loads in the same run.
# Everything runs on loopback, each run bounded in time; the servers are started and stopped here.
# The generators are processes of their own (bin/quillo-load): the clients of a load in one, a
# flooder and a client that stops reading in one each. Every line carries its send time, and every
# reader takes the latency from that to its own receipt.
#   bench/server/run.sh [BUILD_DIR]       (default: build; needs bin/quillo-server and bin/quillo-load)
#   QUILLO_BENCH_SECONDS=N       sending time per run (default 10)
#   QUILLO_BENCH_SERVER_CPUS=L   cores the server may use, for taskset (default 0,1: a small machine)
#   QUILLO_BENCH_LOAD_CPUS=L     cores of the generators (default: not pinned)
#   QUILLO_BENCH_THREADS=N       threads of the normal clients' generator (default 4)
#   QUILLO_BENCH_IDLE=N          clients of the crowd runs (default 10000)
#   QUILLO_BENCH_KEEPALIVE=N     clients of the keep-alive run (default 5000)
#   QUILLO_BENCH_RUNS="L ..."    only these loads (200x8 flood 1000 crowd idle longnames keepalive;
#                                default all), each still against both servers where it has both
#   QUILLO_BENCH_SERVERS="S ..." quillo, ngircd or both (default both): for iterating on one of them;
#                                figures to compare come from a run of both
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
bin=$build/bin
seconds=${QUILLO_BENCH_SECONDS:-10}
threads=${QUILLO_BENCH_THREADS:-4}
crowd=${QUILLO_BENCH_IDLE:-10000}
keepalive=${QUILLO_BENCH_KEEPALIVE:-5000}
servers=" ${QUILLO_BENCH_SERVERS:-quillo ngircd} "
runs=" ${QUILLO_BENCH_RUNS:-200x8 flood 1000 crowd idle longnames keepalive} "
server_cpus=${QUILLO_BENCH_SERVER_CPUS:-0,1}
load_cpus=${QUILLO_BENCH_LOAD_CPUS:-}
pin_load=()
[ -n "$load_cpus" ] && pin_load=(taskset -c "$load_cpus")
# One event loop per core the server has.
server_threads=$(taskset -c "$server_cpus" nproc)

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
        # Below the ephemeral range, and in no state at all: ten thousand clients leave many ports busy.
        port=$((20000 + RANDOM % 12000))
        ss -Htan "sport = :$port or dport = :$port" | grep -q . || { echo "$port"; return; }
    done
}

wait_listening() { # port
    for _ in $(seq 300); do
        ss -Hltn "sport = :$1" | grep -q . && return 0
        sleep 0.1
    done
    echo "server did not come up on port $1:" >&2
    cat "$work"/*.log >&2 || true
    return 1
}

start_quillo() {
    port=$(free_port)
    rm -f "$work"/*.log
    taskset -c "$server_cpus" "$bin/quillo-server" --listen "127.0.0.1:$port" --threads "$server_threads" \
        >"$work/quillo.log" 2>&1 &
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
    rm -f "$work"/*.log
    taskset -c "$server_cpus" ngircd -n -f "$work/ngircd.conf" >"$work/ngircd.log" 2>&1 &
    server_pid=$!
    wait_listening "$port"
}

stop_server() {
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" || true
    server_pid=
}

start_server() { # quillo|irc
    if [ "$1" = quillo ]; then start_quillo; else start_ngircd; fi
}

echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg); server on cores $server_cpus" \
    "($server_threads quillo-server loops), generators on cores ${load_cpus:-(any)}"
results="$work/results"
: >"$results"
gen() { # label dialect [load options...]: one generator process, its result line kept
    local label=$1 dialect=$2
    shift 2
    local join=()
    # ngircd's listen backlog is short: fewer logins at once keep its SYN queue from overflowing.
    [ "$dialect" = irc ] && join=(--connect-concurrency 8 --join-seconds 120)
    timeout 400 "${pin_load[@]}" "$bin/quillo-load" --label "$label" --dialect "$dialect" --port "$port" \
        --server-pid "$server_pid" "${join[@]}" "$@" | tee -a "$results" >&2 ||
        echo "RESULT label=$label failed=1" >>"$results"
}
run() { # label dialect [load options...]: a server of its own for one load
    local label=$1 dialect=$2
    echo "== $label" >&2
    if ! start_server "$dialect"; then
        echo "RESULT label=$label failed=1" >>"$results"
        stop_server
        return
    fi
    gen "$@"
    stop_server
}

flood_run() { # dialect name
    local dialect=$1 name=$2
    echo "== $name-flood" >&2
    start_server "$dialect"
    gen "$name-flood" "$dialect" --clients 199 --client-window 8 --window 0 --seconds $((seconds + 6)) \
        --threads "$threads" &
    local normal=$!
    sleep 5
    gen "$name-flooder" "$dialect" --flood --clients 1 --first-client 100000 --seconds "$seconds" --threads 1 &
    local flooder=$!
    gen "$name-stalled" "$dialect" --stall --clients 1 --first-client 200000 --seconds 40 --threads 1 &
    local stalled=$!
    wait "$normal" "$flooder" "$stalled" || true
    stop_server
}
wanted() { [[ "$runs" == *" $1 "* ]]; }
only() { # load server command...: the command when both the load and the server are wanted
    local load=$1 server=$2
    shift 2
    if wanted "$load" && [[ "$servers" == *" $server "* ]]; then "$@"; fi
}
for dialect in quillo irc; do
    name=$([ "$dialect" = quillo ] && echo quillo || echo ngircd)
    # 1. N = 200, each client keeping 8 lines in flight.
    only 200x8 "$name" run "$name-200x8" "$dialect" --clients 200 --client-window 8 --window 0 --seconds "$seconds" \
        --threads "$threads"
    # 2. 199 such clients, a flooder and a client that stops reading, each in a process of its own.
    only flood "$name" flood_run "$dialect" "$name"
    # 3. Latency of a crowd: N = 1,000 at 2,000 lines/s and N = 10,000 at 100 lines/s.
    only 1000 "$name" run "$name-1000" "$dialect" --clients 1000 --window 0 --rate 2000 --seconds "$seconds" --drain 20 \
        --threads "$threads"
    only crowd "$name" run "$name-crowd" "$dialect" --clients "$crowd" --window 0 --rate 100 --seconds "$seconds" --drain 20 \
        --threads "$threads" --join-seconds 120 --connect-concurrency 512
    # 4. Logins of a crowd that then stays idle.
    only idle "$name" run "$name-idle" "$dialect" --idle --clients "$crowd" --hold 5 --join-seconds 60 --connect-concurrency 512 \
        --threads "$threads"
done
# 5. The crowd again with the longest names quillo-server accepts: the user list is about 2 MB.
only longnames quillo run quillo-longnames quillo --idle --long-names --clients "$crowd" --hold 10 --join-seconds 120 \
    --connect-concurrency 512 --threads "$threads"
# 6. Clients that only keep their connections: a keep-alive a second each, sixty times the client's
# own pace, measured once the joining has settled. ngircd's clients join no channel, whose join
# notices to everyone would take it minutes.
only keepalive quillo run quillo-keepalive quillo --idle --clients "$keepalive" --keepalive-every 1 --hold 10 --join-seconds 60 \
    --connect-concurrency 512 --threads "$threads"
only keepalive ngircd run ngircd-keepalive irc --idle --no-channel --clients "$keepalive" --keepalive-every 1 --hold 10 \
    --threads "$threads"

field() { # label key
    grep "label=$1 " "$results" | tr ' ' '\n' | sed -n "s/^$2=//p" | head -1
}
row() { # label: lost counts the flooder's lines missing at a reader too
    local l=$1
    printf "%-18s %12s %9s %9s %9s %8s %10s %9s %8s\n" "$l" "$(field "$l" deliveries_per_s)" "$(field "$l" p50_ms)" \
        "$(field "$l" p99_ms)" "$(field "$l" max_ms)" "$(field "$l" closed)" \
        "$(awk -v a="$(field "$l" lost_deliveries)" -v b="$(field "$l" flood_lost)" 'BEGIN { print a + b }')" \
        "$(field "$l" server_peak_rss_mb)" "$(field "$l" server_cpu_s)"
}
echo
echo "Summary (load average at end: $(cut -d' ' -f1-3 /proc/loadavg)); lines/s counts deliveries to readers"
printf "%-18s %12s %9s %9s %9s %8s %10s %9s %8s\n" run lines/s p50_ms p99_ms max_ms dropped lost rss_mb cpu_s
for run in 200x8 flood 1000 crowd; do
    row "quillo-$run"
    row "ngircd-$run"
done
for name in quillo ngircd; do
    # The flooder's socket takes far more than the server reads; what counts is what reached a reader.
    awk -v n="$name" -v w="$(field "$name-flooder" flood_lines_sent)" -v d="$(field "$name-flood" flood_deliveries)" \
        -v c="$(field "$name-flood" clients)" -v s="$(field "$name-flooder" send_s)" \
        -v cut="$(field "$name-stalled" cut_after_s)" 'BEGIN { r = (c > 0 && s > 0) ? d / c / s : 0;
        printf "%s: the flooder wrote %d lines, %.0f lines/s of them reached each reader;", n, w, r;
        printf " the stalled client was cut off after %s s (-1: not within 40 s)\n", cut }'
done
for name in quillo ngircd; do
    [ "$(field "$name-crowd" mode)" = idle ] &&
        echo "$name-crowd: only $(field "$name-crowd" joined) of $(field "$name-crowd" clients) joined in" \
            "$(field "$name-crowd" join_s) s, so no lines were sent"
done
for l in quillo-idle ngircd-idle quillo-longnames; do
    echo "$l: $(field "$l" joined) of $(field "$l" clients) joined in $(field "$l" join_s) s," \
        "$(field "$l" closed_while_held) dropped, smallest user list $(field "$l" smallest_user_list)," \
        "server RSS $(field "$l" server_rss_mb) MB (peak $(field "$l" server_peak_rss_mb) MB)"
done
for l in quillo-keepalive ngircd-keepalive; do
    echo "$l: $(field "$l" joined) clients, $(field "$l" keepalives_per_s) keep-alives/s," \
        "server CPU $(field "$l" hold_server_cores) cores over the hold (target for quillo < 0.2)"
done
