#!/usr/bin/env bash
# Configures and builds the native program and tests into build/NAME.
#   scripts/build-native.sh NAME [CMake -D arguments...] [--target TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
name=$1
shift
configure=()
build=()
while [ $# -gt 0 ]; do
    if [ "$1" = "--target" ]; then
        build+=(--target "$2")
        shift 2
    else
        configure+=("$1")
        shift
    fi
done
prefix=$(bash scripts/fetch-libssh2.sh)
cmake -S . -B "build/$name" -G Ninja -DTERMWICK_LIBSSH2_PREFIX="$prefix" "${configure[@]}" >/dev/null
cmake --build "build/$name" -j "$(nproc)" "${build[@]}"
