#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
if [ -f ui/package.json ]; then
    bash scripts/build-ui.sh
fi
bash scripts/build-native.sh release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTERMWICK_BUILD_TESTS=OFF \
    | grep -vE '^\[[0-9]+/[0-9]+\]' || true
if [ -x build/release/src/termwick ]; then
    exec build/release/src/termwick
fi
echo "The native core (build/release/src/libtermwick_core.a) is built; the program's window is not part of this build yet."
