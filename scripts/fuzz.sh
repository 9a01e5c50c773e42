#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs every one of them, each on its own seed corpus.
#   scripts/fuzz.sh           1,000,000 inputs per target, two targets at a time
#   scripts/fuzz.sh --short   about 20 seconds per target, one after the other (CI)
# Seeds are written afresh from ../shared/maps and the configuration defaults; the corpora grow in
# build-fuzz/corpus/, and an input that crashes or hangs a target is kept in build-fuzz/findings/.
# Exits non-zero when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=long
if [ "${1:-}" = "--short" ]; then
    mode=short
fi

"scripts/setup.sh" --fuzz

jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIMBARD_FUZZ=ON \
    -DKESTRIMBARD_TESTS=OFF -DKESTRIMBARD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz --parallel "$jobs" --target fuzz_targets >/dev/null

out=$PWD/build-fuzz
rm -rf "$out/seeds" "$out/logs"
mkdir -p "$out/corpus" "$out/findings" "$out/logs"
"$out/fuzz/make_fuzz_seeds" "$out/seeds" ../shared/maps

# An input running longer than 10 s counts as a hang.
common=(-timeout=10 -print_final_stats=1)
if [ "$mode" = short ]; then
    limits=(-max_total_time=20)
else
    limits=(-runs=1000000)
fi

run_target() {
    local target=$1 name=${1##*/fuzz_}
    local log="$out/logs/$name.log" start end
    mkdir -p "$out/corpus/$name"
    start=$(date +%s)
    if nice "$target" "${common[@]}" "${limits[@]}" -artifact_prefix="$out/findings/$name-" \
        "$out/corpus/$name" "$out/seeds/$name" >"$log" 2>&1; then
        end=$(date +%s)
        echo "fuzz_$name: $(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}') inputs in $((end - start)) s, nothing found"
    else
        end=$(date +%s)
        echo "fuzz_$name: FOUND a fault after $((end - start)) s (input kept in build-fuzz/findings/):"
        grep -m1 -E 'finding:|ERROR:|runtime error' "$log" || tail -n 20 "$log"
        return 1
    fi
}

status=0
targets=("$out"/fuzz/fuzz_*)
if [ "$mode" = short ]; then
    for target in "${targets[@]}"; do
        run_target "$target" || status=1
    done
else
    # Long runs are niced and at most two run at once, so the machine stays usable.
    running=0
    for target in "${targets[@]}"; do
        if [ $running -ge 2 ]; then
            wait -n || status=1
            running=$((running - 1))
        fi
        run_target "$target" &
        running=$((running + 1))
    done
    while [ $running -gt 0 ]; do
        wait -n || status=1
        running=$((running - 1))
    done
fi
exit $status
