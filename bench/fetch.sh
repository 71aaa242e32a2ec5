#!/usr/bin/env bash
# CPU time of one 13.4 MB fetch by the client, as the running client fetches, against `curl`
# as a whole process (and its one-byte start), and libcurl in-process (into memory, and
# dropping the bytes). Usage: bench/fetch.sh [build-dir]   FETCH_MB (13.4), FETCH_RUNS (10)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
exec "$build/bin/qova-fetch-cpu" "${FETCH_MB:-13.4}" "${FETCH_RUNS:-10}"
