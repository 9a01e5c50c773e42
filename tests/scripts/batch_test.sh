#!/usr/bin/env bash
# A tiny tournament batch on a shipped map (two seeds a series, the mirror once): the table's rows,
# the records check and the exit status; then a batch whose games cannot start, which must show as
# crashes and fail the script.
#   batch_test.sh HOST MODULE REPORT BROKEN_MODULE
set -uo pipefail
host=$1 module=$2 report=$3 broken=$4
script="$(dirname "$0")/../../scripts/batch.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {
    if ! grep -qF -- "$2" "$1"; then
        echo "FAIL: $1 lacks: $2"
        failures=$((failures + 1))
    fi
}

"$script" --host "$host" --module "$module" --report "$report" --map Ridgeway --opponent zerg-rush --opponent terran-rush \
    --seeds 2 --frames 200 --jobs 2 --out "$work/good" > "$work/good.out" 2>&1
status=$?
cat "$work/good.out"
[[ $status -eq 0 ]] || { echo "FAIL: the batch exited $status"; failures=$((failures + 1)); }
summary=$work/good/summary.md
# The terminal gets the report without the files that passed the records check; summary.md has all.
cmp -s <(grep -v '^- ok: ' "$summary") <(sed -n '/^## Tournament batch/,$p' "$work/good.out") || { echo "FAIL: summary.md is not the printed report"; failures=$((failures + 1)); }
if grep -q '^- ok: ' "$work/good.out"; then echo "FAIL: the terminal lists the files that passed"; failures=$((failures + 1)); fi
expect "$work/good.out" " files intact"
expect "$summary" "| zerg-rush | 2 | 0/0/2 | 0 | 0.0 |"
expect "$summary" "| terran-rush | 2 | 0/0/2 | 0 | 0.0 |"
expect "$summary" "| module Kestrimbard.so | 1 | 0/0/1 | 0 | 0.0 |"
expect "$summary" "| **vs Zerg** | 2 |"
expect "$summary" "| **vs Terran** | 2 |"
expect "$summary" "| **mirror** | 1 |"
expect "$summary" "| **total** | 5 | 0/0/5 | 0 |"
expect "$summary" "- ok: Ridgeway__zerg-rush/bwapi-data/write/kestrimbard_opponent.json: 2 records, one per game, results matching"
expect "$summary" "- ok: Ridgeway__mirror/opponent/bwapi-data/write/kestrimbard_kestrimbard.json: 1 record, one per game"
expect "$summary" "- PASS no crash: 0 crashed"
expect "$summary" "- PASS history and observation records intact"
if grep -q "FAIL: " "$summary"; then echo "FAIL: the records check found a fault"; failures=$((failures + 1)); fi

# A bad option stops the batch before any game.
"$script" --host "$host" --module "$module" --report "$report" --seeds 0 --out "$work/none" > "$work/bad.out" 2>&1
[[ $? -eq 2 && ! -e "$work/none" ]] || { echo "FAIL: --seeds 0 did not stop the batch"; failures=$((failures + 1)); }
expect "$work/bad.out" "--seeds needs a whole number from 1"

# A batch goes into a new folder: the finished one is not played over.
"$script" --host "$host" --module "$module" --report "$report" --map Ridgeway --opponent zerg-rush --out "$work/good" > "$work/again.out" 2>&1
[[ $? -eq 2 ]] || { echo "FAIL: a batch into a used folder did not stop"; failures=$((failures + 1)); }
expect "$work/again.out" "is not empty"

"$script" --host "$host" --module "$broken" --report "$report" --map Ridgeway --opponent zerg-rush --no-mirror \
    --seeds 2 --frames 200 --jobs 1 --out "$work/broken" > "$work/broken.out" 2>&1
status=$?
cat "$work/broken.out"
[[ $status -eq 1 ]] || { echo "FAIL: a batch of crashed games exited $status, not 1"; failures=$((failures + 1)); }
expect "$work/broken/summary.md" "| zerg-rush | 2 | 0/0/0 | 2 | 0.0 |"
expect "$work/broken/summary.md" "- Ridgeway__zerg-rush, seed 1: host exit status 1; kestrimbard-host: "
expect "$work/broken/summary.md" "- FAIL no crash: 2 crashed"

# A host that dies by a signal in one game and ends another without a result.
cat > "$work/fake-host" <<'FAKE'
#!/usr/bin/env bash
[[ "$1" == --list-opponents ]] && { echo zerg-rush; exit 0; }
[[ " $* " == *" --seed 0 "* ]] && kill -SEGV $$
exit 0
FAKE
chmod +x "$work/fake-host"
"$script" --host "$work/fake-host" --module "$module" --report "$report" --map Ridgeway --no-mirror --seeds 2 \
    --out "$work/fake" > "$work/fake.out" 2>&1
[[ $? -eq 1 ]] || { echo "FAIL: a batch of crashed games did not exit 1"; failures=$((failures + 1)); }
expect "$work/fake/summary.md" "- Ridgeway__zerg-rush, seed 0: host killed by signal 11"
expect "$work/fake/summary.md" "- Ridgeway__zerg-rush, seed 1: host wrote no result"

(( failures == 0 )) && echo "batch script: all checks passed"
exit $(( failures > 0 ))
