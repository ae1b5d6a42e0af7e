#!/usr/bin/env bash
# Configures and builds the native program and tests into build/NAME.
#   scripts/build-native.sh NAME [extra CMake arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
name=$1
shift
prefix=$(bash scripts/fetch-libssh2.sh)
cmake -S . -B "build/$name" -G Ninja -DTERMWICK_LIBSSH2_PREFIX="$prefix" "$@" >/dev/null
cmake --build "build/$name" -j "$(nproc)"
