#!/usr/bin/env bash
# Development: runs Vite's development server for the pages in ui/ and a development build of the
# program that loads its pages from there, so a page change shows at once without a native
# rebuild. Stops both together when the program ends or on Ctrl+C.
#   scripts/dev.sh [PORT]      (default 5173; the server listens on 127.0.0.1 only)
set -euo pipefail
cd "$(dirname "$0")/.."

port=${1:-5173}
server="http://127.0.0.1:$port"

bash scripts/install-deps.sh
# The pages' packages; a built set is embedded in every build, though a development build shows
# the server's pages.
[ -f ui/dist/index.html ] || bash scripts/build-ui.sh
bash scripts/build-native.sh dev -DCMAKE_BUILD_TYPE=Debug -DTERMWICK_BUILD_TESTS=OFF \
    -DTERMWICK_DEV_SERVER="$server" --target termwick | grep -vE '^\[[0-9]+/[0-9]+\]' || true

(cd ui && exec node node_modules/vite/bin/vite.js --host 127.0.0.1 --port "$port" --strictPort) &
vite=$!
trap 'kill "$vite" 2>/dev/null || true; wait "$vite" 2>/dev/null || true' EXIT

for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    kill -0 "$vite" 2>/dev/null || { echo "dev.sh: the development server did not start" >&2; exit 1; }
    sleep 0.2
done
build/dev/src/termwick
