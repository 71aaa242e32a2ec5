#!/usr/bin/env bash
# Whole-process idle cost: the client in proxy mode against qova-service, left to go
# through start-up into the tray, and a bare Qt window doing nothing, measured side by
# side over the same interval: CPU time (utime + stime from /proc/<pid>/stat), wake-ups
# (voluntary and involuntary context switches of all the process's threads, per second),
# and resident memory (VmRSS at the start and end of the interval, VmHWM at the end, and
# the private pages at the end). The private memory of the ratio is measured with each
# program running alone (a bare window before the client starts, the client after the
# bare window has ended). The last lines give the client's figures as ratios to the bare
# window's.
#
# Usage: bench/idle.sh [build-dir]
#   IDLE_SECONDS  length of the measured interval (default 60)
#   IDLE_SETTLE   seconds of start-up before it; the client goes to the tray after 30
#                 idle poll ticks of 2 s, at its next poll (default 80)
#   IDLE_DISPLAY  offscreen (default) or xvfb (one Xvfb server for both programs)
#   IDLE_BARE_SETTLE  seconds the lone bare window runs before it is measured (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:-build}" && pwd)
seconds=${IDLE_SECONDS:-60}
settle=${IDLE_SETTLE:-80}
display=${IDLE_DISPLAY:-offscreen}

for program in qova-service qovaa qova-bare-window; do
    if [[ ! -x "$build/bin/$program" ]]; then
        echo "idle.sh: $build/bin/$program is missing; build first" >&2
        exit 1
    fi
done

work=$(mktemp -d /tmp/qova-idle-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Private home and runtime folders, so the single-instance lock and anything the programs
# write stay out of the user's files.
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
unset http_proxy HTTP_PROXY

if [[ "$display" == xvfb ]]; then
    command -v Xvfb >/dev/null || { echo "idle.sh: Xvfb is not installed" >&2; exit 1; }
    display_number=99
    while [[ -e /tmp/.X11-unix/X$display_number || -e /tmp/.X$display_number-lock ]]; do
        display_number=$((display_number + 1))
    done
    Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    export DISPLAY=":$display_number" QT_QPA_PLATFORM=xcb
    sleep 1
else
    export QT_QPA_PLATFORM=offscreen
fi

# The service prints "QOVA-SERVICE port=NNNN member=ID login=CODE" once it listens. No
# simulated suppliers: nothing new arrives, so the client stays idle.
"$build/bin/qova-service" --port 0 --db "$work/qova.db" >"$work/service.out" \
    2>"$work/service.err" &
pids+=($!)
line=
for _ in $(seq 1 100); do
    line=$(grep -m1 '^QOVA-SERVICE ' "$work/service.out" 2>/dev/null || true)
    [[ -n "$line" ]] && break
    sleep 0.1
done
if [[ -z "$line" ]]; then
    echo "idle.sh: qova-service did not announce its port" >&2
    cat "$work/service.err" >&2 || true
    exit 1
fi
port=$(sed -n 's/.* port=\([0-9]*\).*/\1/p' <<<"$line")
member=$(sed -n 's/.* member=\([0-9]*\).*/\1/p' <<<"$line")

# The program folder as scripts/demo prepares it: data files and a settings record in
# proxy mode with a poll cycle of 5 ticks.
program="$work/program"
mkdir -p "$program"
for f in zqlngv.dat zqhlpv.dat Notify.wav Qova2.ico; do
    [[ -f "$build/bin/$f" ]] && cp "$build/bin/$f" "$program/"
done
listb="<5>"
for _ in $(seq 1 18); do listb+="<>"; done
listb+="<proxy><127.0.0.1:$port>"
printf '%-30s%-8s\001%-761s%-224s' "" "$member" "" "$listb" >"$program/zqiniv.dat"
chmod 600 "$program/zqiniv.dat"

private_all_kib() {
    awk '$1 == "Private_Dirty:" || $1 == "Private_Clean:" { n += $2 } END { print n + 0 }' \
        "/proc/$1/smaps_rollup"
}

# Private memory is measured with each program alone: pages of a library that both
# programs have touched count as shared for both while they run side by side, which would
# make the figures depend on each other and on whatever else runs.
(cd "$work" && exec "$build/bin/qova-bare-window") >"$work/bare-alone.log" 2>&1 &
bare_alone=$!
pids+=($bare_alone)
sleep "${IDLE_BARE_SETTLE:-3}"
bare_alone_priv=$(private_all_kib "$bare_alone")
kill "$bare_alone"
wait "$bare_alone" 2>/dev/null || true

(cd "$program" && exec "$build/bin/qovaa") >"$work/client.log" 2>&1 &
client=$!
pids+=($client)
(cd "$work" && exec "$build/bin/qova-bare-window") >"$work/bare.log" 2>&1 &
bare=$!
pids+=($bare)

echo "Start-up: ${settle} s; then measuring ${seconds} s ($QT_QPA_PLATFORM platform)." >&2
sleep "$settle"
for pid in "$client" "$bare"; do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "idle.sh: a program ended during start-up" >&2
        cat "$work/client.log" "$work/bare.log" >&2
        exit 1
    fi
done

ticks=$(getconf CLK_TCK)
cpu_ticks() {  # utime + stime; the name in field 2 may hold blanks, so count from its ")"
    local stat
    stat=$(<"/proc/$1/stat")
    stat=${stat##*) }
    awk '{ print $12 + $13 }' <<<"$stat"
}
status_kib() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }
private_kib() { awk '$1 == "Private_Dirty:" { print $2 }' "/proc/$1/smaps_rollup"; }

wakeups() {  # context switches of every thread, summed
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '$1 == "voluntary_ctxt_switches:" || $1 == "nonvoluntary_ctxt_switches:" { n += $2 }
             END { print n + 0 }'
}
declare -A cpu0 rss0 wake0
for pid in "$client" "$bare"; do
    cpu0[$pid]=$(cpu_ticks "$pid")
    rss0[$pid]=$(status_kib "$pid" VmRSS)
    wake0[$pid]=$(wakeups "$pid")
done
sleep "$seconds"

declare -A wake priv rss
printf '%-18s %12s %8s %10s %14s %12s %10s %12s\n' program "cpu ms/${seconds}s" "cpu %" \
    "wake-ups/s" "RSS start KiB" "RSS end KiB" "HWM KiB" "private KiB"
for pid in "$client" "$bare"; do
    name=qovaa
    [[ "$pid" == "$bare" ]] && name=qova-bare-window
    cpu=$(($(cpu_ticks "$pid") - ${cpu0[$pid]}))
    wake[$pid]=$(awk -v a="${wake0[$pid]}" -v b="$(wakeups "$pid")" -v s="$seconds" \
        'BEGIN { printf "%.2f", (b - a) / s }')
    priv[$pid]=$(private_all_kib "$pid")
    rss[$pid]=$(status_kib "$pid" VmRSS)
    awk -v name="$name" -v cpu="$cpu" -v hz="$ticks" -v s="$seconds" -v w="${wake[$pid]}" \
        -v r0="${rss0[$pid]}" -v r1="${rss[$pid]}" \
        -v hwm="$(status_kib "$pid" VmHWM)" -v priv="${priv[$pid]}" \
        'BEGIN { ms = cpu * 1000 / hz;
                 printf "%-18s %12d %8.2f %10.2f %14d %12d %10d %12d\n", name, ms, ms / (s * 10), w, r0, r1, hwm, priv }'
done
# The client alone, once the bare window of the side-by-side run has ended.
kill "$bare"
wait "$bare" 2>/dev/null || true
sleep 1
client_alone_priv=$(private_all_kib "$client")
awk -v cw="${wake[$client]}" -v bw="${wake[$bare]}" -v cp="$client_alone_priv" \
    -v bp="$bare_alone_priv" -v cs="${priv[$client]}" -v bs="${priv[$bare]}" \
    -v cr="${rss[$client]}" -v br="${rss[$bare]}" \
    'BEGIN { printf "idle wake-ups/s: client %.2f, bare window %.2f (target: client <= 0.1 between polls, <= 0.5 over 10 minutes with its polls)\n", cw, bw;
             printf "idle RSS: client / bare window = %.2f (target <= 1.6)\n", cr / br;
             printf "private memory, each alone: client %d KiB, bare window %d KiB\n", cp, bp;
             printf "private memory: client / bare window = %.2f (target <= 1.6)\n", cp / bp;
             printf "(side by side, where shared library pages leave both figures: %.2f)\n", cs / bs }'
