#!/usr/bin/env bash
# run-fuzz.sh [SECONDS] [TARGET...]: builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz (or $QT_FUZZ_BUILD) and runs each for SECONDS (default
# 60) from its corpus in fuzz/corpus/. New inputs collect in the build folder; an input that
# breaks a target is saved there as crashes/<target>/crash-..., to be fixed and then added to
# fuzz/corpus/<target>/ as a regression case. Exits 1 when any target broke.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(menu_file setup_file article screen_picture title_picture
                                     module driver_file identity_file script tools_menu_source
                                     tools_article tools_picture)
dir=${QT_FUZZ_BUILD:-build-fuzz}

bash scripts/deps.sh
[ -f "$dir/build.ninja" ] || CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQT_FUZZ=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

failed=()
summary=()
for t in "${targets[@]}"; do
    work="$dir/fuzz-work/$t"
    mkdir -p "$work/corpus" "$work/crashes"
    log="$work/last-run.log"
    echo "== $t: $seconds s" >&2
    status=0
    "$dir/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/crashes/" \
        "$work/corpus" "fuzz/corpus/$t" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [ "$status" -ne 0 ]; then
        failed+=("$t")
        summary+=("$(printf '%-18s %10s runs  BROKEN (see %s)' "$t" "${runs:-?}" "$log")")
        grep -E "ERROR|runtime error|SUMMARY|Test unit written" "$log" | head -n 5 >&2 || true
    else
        summary+=("$(printf '%-18s %10s runs  clean' "$t" "${runs:-?}")")
    fi
done

printf '%s\n' "${summary[@]}"
[ ${#failed[@]} -eq 0 ] || { echo "broken: ${failed[*]}" >&2; exit 1; }
