# shellcheck shell=bash disable=SC2154
# The cluster part of scripts/run, sourced by it after the build: $root, $program, $server,
# skin_targets and the cleanup list are its.
command -v redis-server >/dev/null || { echo "redis-server is not installed" >&2; exit 1; }
cluster_dir=$(mktemp -d -t quillo-cluster.XXXXXX)
socket=$cluster_dir/redis.sock
redis-server --port 0 --unixsocket "$socket" --save '' --appendonly no --dir "$cluster_dir" \
    >"$cluster_dir/redis.log" 2>&1 &
cleanup_pids+=($!)
for _ in $(seq 100); do
    [ -S "$socket" ] && break
    sleep 0.05
done
[ -S "$socket" ] || { echo "redis-server did not start:" >&2; cat "$cluster_dir/redis.log" >&2; exit 1; }
for n in 1 2 3; do
    "$server" --listen "127.0.0.$n:10543" --cluster "unix:$socket" --node "node$n" >"$cluster_dir/node$n.log" 2>&1 &
    cleanup_pids+=($!)
done
for n in 1 2 3; do
    for _ in $(seq 100); do
        grep -q listening "$cluster_dir/node$n.log" && break
        sleep 0.1
    done
    grep -q listening "$cluster_dir/node$n.log" || {
        echo "node $n did not start:" >&2
        cat "$cluster_dir/node$n.log" >&2
        exit 1
    }
done
echo "redis-server on $socket; nodes on 127.0.0.1, 127.0.0.2 and 127.0.0.3, port 10543"

# A program folder for each client, copies of the built one, so that each has settings of its own
# (node and nick) and the built folder's settings stay as they were.
first=$cluster_dir/first
second=$cluster_dir/second
cp -r "$program" "$first"
cp -r "$program" "$second"
# Side by side, so that a click meant for one cannot land on the other, and each with a global hot
# key of its own, since only one program can hold a key.
sed -i 's/^AddressServer=.*/AddressServer=127.0.0.1/; s/^NickName=.*/NickName=First/; s/^Left=.*/Left=660/' \
    "$first/Quillo2000.ini"
sed -i '/^HotKey=/d; s/^\[Chat\]\r\?$/&\nHotKey=Ctrl+D/' "$first/Quillo2000.ini"
sed -i 's/^AddressServer=.*/AddressServer=127.0.0.3/; s/^NickName=.*/NickName=Second/; s/^Left=.*/Left=20/' \
    "$second/Quillo2000.ini"

echo "Running two clients under a virtual X server."
# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"
xsession_start

start_client() { # folder, window to skip, hot key: starts it, brings its window up, connects; sets window, line_x, line_y
    (cd "$1" && exec ./Quillo2000) &
    local pid=$! candidate height
    cleanup_pids+=("$pid")
    window=""
    for _ in $(seq 100); do
        sleep 0.1
        xdotool key "$3" 2>/dev/null || true
        for candidate in $(xdotool search --onlyvisible --class '^Quillo2000$' 2>/dev/null || true); do
            [ "$candidate" = "$2" ] && continue
            # The main window, not the tray icon nor a notice the second instance may show.
            height=$(xdotool getwindowgeometry --shell "$candidate" 2>/dev/null | sed -n 's/^HEIGHT=//p')
            [ "${height:-0}" -gt 200 ] && { window=$candidate; break; }
        done
        [ -n "$window" ] && break
    done
    [ -n "$window" ] || { echo "The window of the client in $1 did not appear." >&2; exit 1; }
    local connect_x connect_y targets
    targets=$(skin_targets "$1")
    read -r connect_x connect_y line_x line_y <<<"$targets"
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    xdotool mousemove --window "$window" "$connect_x" "$connect_y" click 1
}

start_client "$second" "" ctrl+c
second_window=$window
start_client "$first" "$second_window" ctrl+d
first_window=$window
sleep 2
xdotool windowactivate --sync "$first_window" 2>/dev/null || true
xdotool mousemove --window "$first_window" "$line_x" "$line_y" click 1
sleep 0.5
xdotool type --delay 20 "Hello from node 1 to node 3" 2>/dev/null || true
xdotool key Return 2>/dev/null || true
sleep 1
xdotool windowactivate --sync "$second_window" 2>/dev/null || true
sleep 0.5
shot="$root/build/quillo2000-cluster.png"
import -window root "$shot"
echo "Screenshot: the first client (right, on node 1) sent a line; the second (left, on node 3) shows it: $shot"
