#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures DIR (first time: Ninja, RelWithDebInfo; later only
# when options are given, which then change that build folder) and builds the whole tree.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
elif [ $# -gt 0 ]; then
    cmake -S . -B "$dir" "$@" >/dev/null
fi
cmake --build "$dir" -j "$(nproc)"
