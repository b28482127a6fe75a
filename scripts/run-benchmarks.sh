#!/usr/bin/env bash
# run-benchmarks.sh [BENCHMARK OPTIONS...]: builds the benchmarks in Release (build-release, or
# $QT_BENCH_BUILD) and runs each of them; reader_bench ends with its ratios and their goals.
# Options such as --benchmark_filter=Planar go to every benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${QT_BENCH_BUILD:-build-release}

bash scripts/deps.sh
[ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# Only the benchmark programs that this machine can build (idle_bench needs SDL).
wanted=(reader_bench permutation_bench idle_bench)
available=$(cmake --build "$dir" --target help | sed -n 's/^\([a-z_]*\): .*/\1/p')
targets=()
for b in "${wanted[@]}"; do
    grep -qx "$b" <<<"$available" && targets+=("$b")
done
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"

for b in "${targets[@]}"; do
    echo "== $b" >&2
    "$dir/bench/$b" "$@"
done

# The browser build's reader idle at its root menu, the page's CPU time from Chromium's own
# performance metrics (after bash scripts/build-web.sh; needs Chromium).
if [ -f build-web/site/nk96.html ] && command -v chromium >/dev/null; then
    echo "== web page idle" >&2
    python3 host/web/tests/browser_test.py build-web/site "$dir" --idle 10
else
    echo "== web page idle: skipped (no build-web/site or no Chromium)" >&2
fi
