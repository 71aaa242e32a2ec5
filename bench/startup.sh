#!/usr/bin/env bash
# Start to first request: the client in proxy mode, from its start to the first bytes of
# its first request, against a bare Qt window from its start to its first event-loop
# pass. Runs in pairs (one client start, then one bare start), and gives for wall time and
# for CPU time (user + system of all threads until then) the medians, the ratio of the
# medians and the median with min-max of the pairs' ratios.
#
# Usage: bench/startup.sh [build-dir]
#   STARTUP_RUNS  number of pairs (default 7)
#   STARTUP_CPUS  a CPU list for taskset (e.g. 2,3): both programs pinned to it
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
runs=${STARTUP_RUNS:-7}
for program in qovaa qova-bare-window qova-first-request; do
    [[ -x "$build/bin/$program" ]] || { echo "startup.sh: $build/bin/$program is missing" >&2; exit 1; }
done
work=$(mktemp -d /tmp/qova-startup-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime" "$work/program"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
unset http_proxy HTTP_PROXY

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
for f in zqlngv.dat zqhlpv.dat Notify.wav Qova2.ico; do
    [[ -f "$build/bin/$f" ]] && cp "$build/bin/$f" "$work/program/"
done
# Proxy mode towards the listener: the first request is the connection test.
listb="<30>"
for _ in $(seq 1 18); do listb+="<>"; done
listb+="<proxy><127.0.0.1:$port>"
printf '%-30s%-8s\001%-761s%-224s' "" "1" "" "$listb" >"$work/program/zqiniv.dat"
chmod 600 "$work/program/zqiniv.dat"

pin=()
[[ -n "${STARTUP_CPUS:-}" ]] && pin=(taskset -c "$STARTUP_CPUS")
pairs=()
for _ in $(seq 1 "$runs"); do
    client=$(cd "$work/program" && "${pin[@]}" "$build/bin/qova-first-request" "$port" 1 \
        "$build/bin/qovaa")
    bare=$(cd "$work" && "${pin[@]}" "$build/bin/qova-first-request" "$port" 1 \
        "$build/bin/qova-bare-window" --first-pass-port "$port")
    pairs+=("$client $bare")
done
printf '%s\n' "${pairs[@]}" | awk -v n="$runs" -v pin="${STARTUP_CPUS:-none}" '
    function median(a, k,   i, j, t) {  # sorts a[1..k] in place
        for (i = 2; i <= k; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
    }
    { cw[NR] = $1; cc[NR] = $2; bw[NR] = $3; bc[NR] = $4; rw[NR] = $1 / $3; rc[NR] = $2 / $4 }
    END {
        printf "start to first request, %d pairs (pinned to CPUs: %s)\n", n, pin;
        mcw = median(cw, n); mbw = median(bw, n); mcc = median(cc, n); mbc = median(bc, n);
        mrw = median(rw, n); mrc = median(rc, n);
        printf "wall: client %.1f ms, bare window to first pass %.1f ms; client / bare = %.2f (pairs: median %.2f, %.2f-%.2f)\n", mcw, mbw, mcw / mbw, mrw, rw[1], rw[n];
        printf "CPU:  client %.1f ms, bare window to first pass %.1f ms; client / bare = %.2f (pairs: median %.2f, %.2f-%.2f; target <= 1.5)\n", mcc, mbc, mcc / mbc, mrc, rc[1], rc[n];
    }'
