#!/usr/bin/env bash
# Start to first request: the client in proxy mode, from its start to the first bytes of
# its first request, against a bare Qt window from its start to its first event-loop
# pass; the median of several runs each, and the ratio.
#
# Usage: bench/startup.sh [build-dir]   STARTUP_RUNS (default 7)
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

client=$(cd "$work/program" && "$build/bin/qova-first-request" "$port" "$runs" "$build/bin/qovaa")
bare=$(cd "$work" && "$build/bin/qova-first-request" "$port" "$runs" "$build/bin/qova-bare-window" \
    --first-pass-port "$port")
awk -v c="$client" -v b="$bare" -v n="$runs" 'BEGIN {
    printf "start to first request (median of %d): client %.1f ms, bare window to first pass %.1f ms\n", n, c, b;
    printf "client / bare = %.2f (target <= 2.0)\n", c / b }'
