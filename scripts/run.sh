#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build-ui.sh
bash scripts/build-native.sh program -DCMAKE_BUILD_TYPE=Release -DTERMWICK_BUILD_TESTS=OFF \
    | grep -vE '^\[[0-9]+/[0-9]+\]' || true
exec build/program/src/termwick
