#!/usr/bin/env bash
# Plays a tournament batch: every map against every opponent, several seeds each, and prints the
# table of results, frame times, start-up and memory by opponent and by matchup (also written to
# OUTDIR/summary.md), the check of the history files and the goals.
#   scripts/batch.sh [--map NAME]... [--opponent NAME]... [--seeds N] [--frames N] [--no-mirror]
#                    [--jobs N] [--out DIR]
#   --map       a map the host knows (a real map's folder name, a shipped map or a map folder); repeat
#               for several; default every folder of ../shared/maps
#   --opponent  a scripted opponent; repeat for several; default every one the host lists but passive
#   --seeds     games per map and opponent, seeds 0 to N-1 played one after another; default 1
#   --frames    frame limit of each game (30000 frames are about 21 game minutes); default 30000
#   --no-mirror leaves out the mirror games (each map once against the module itself); default on
#   --jobs      series played at once; default half the cores
#   --out       the batch's folder, new or empty; default run/batch-<UTC date and time>
#   --host FILE --module FILE --report FILE  play with these builds instead of building in build/
# Each (map, opponent) series plays in OUTDIR/series/<map>__<opponent>/, its own working directory,
# so the module's history files grow over the series as in a tournament. A game that ends without a
# result counts as a crash; the script then exits 1, as it does when a history record is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

maps=()
opponents=()
seeds=1
frames=30000
mirror=1
cores=$(nproc 2>/dev/null || echo 2)
jobs=$(( cores / 2 > 0 ? cores / 2 : 1 ))
out=""
host=""
module=""
report=""

fail() {
    echo "batch.sh: $*" >&2
    exit 2
}

whole_number() {
    [[ "$2" =~ ^[0-9]{1,9}$ ]] && (( 10#$2 >= 1 )) || fail "$1 needs a whole number from 1 to 999999999, not '$2'"
}

while (( $# > 0 )); do
    option=$1
    case "$option" in
        --map|--opponent|--seeds|--frames|--jobs|--out|--host|--module|--report)
            (( $# >= 2 )) || fail "$option needs a value"
            value=$2
            shift 2
            case "$option" in
                --map) maps+=("$value") ;;
                --opponent) opponents+=("$value") ;;
                --seeds) whole_number "$option" "$value"; seeds=$((10#$value)) ;;
                --frames) whole_number "$option" "$value"; frames=$((10#$value)) ;;
                --jobs) whole_number "$option" "$value"; jobs=$((10#$value)) ;;
                --out) out=$value ;;
                --host) host=$value ;;
                --module) module=$value ;;
                --report) report=$value ;;
            esac
            ;;
        --no-mirror) mirror=0; shift ;;
        -h|--help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) fail "unknown argument '$option'; see --help" ;;
    esac
done

if [[ -z "$host$module$report" ]]; then
    "$root/scripts/setup.sh"
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$root/build" --parallel "$jobs" --target kestrimbard-host Kestrimbard kestrimbard-batch-report
    host=$root/build/host/kestrimbard-host
    module=$root/build/src/Kestrimbard.so
    report=$root/build/host/kestrimbard-batch-report
elif [[ -z "$host" || -z "$module" || -z "$report" ]]; then
    fail "--host, --module and --report go together"
fi
for file in "$host" "$module" "$report"; do
    [[ -f "$file" ]] || fail "$file: not found"
done
host=$(realpath "$host")
module=$(realpath "$module")
report=$(realpath "$report")

known_opponents=$("$host" --list-opponents)
if (( ${#opponents[@]} == 0 )); then
    mapfile -t opponents < <(grep -vx passive <<< "$known_opponents")
else
    for o in "${opponents[@]}"; do
        grep -qxiF -- "$o" <<< "$known_opponents" || fail "no scripted opponent called '$o'; the host has: $(tr '\n' ' ' <<< "$known_opponents")"
    done
fi
if (( ${#maps[@]} == 0 )); then
    for folder in "$root"/../shared/maps/*/; do
        [[ -d "$folder" ]] && maps+=("$(basename "$folder")")
    done
    (( ${#maps[@]} > 0 )) || fail "no maps in $root/../shared/maps; name them with --map"
fi

[[ -n "$out" ]] || out=$root/run/batch-$(date -u +%Y%m%d-%H%M%S)
if [[ -e "$out" ]] && [[ -n "$(ls -A "$out")" ]]; then
    fail "$out is not empty: a batch starts in a new folder so that no earlier games mix in"
fi
mkdir -p "$out/series"
out=$(realpath "$out")

# Text for a JSON string: backslash and quote escaped, control characters dropped.
json_text() {
    local s=${1//\\/\\\\}
    s=${s//\"/\\\"}
    printf '%s' "$s" | tr -d '\000-\037'
}

# The series' folder name: the map's and the opponent's names, kept to safe characters.
series_name() {
    printf '%s__%s' "$(basename "$1")" "$2" | tr -c 'A-Za-z0-9._-' '_'
}

# One (map, opponent) series: its seeds one after another in its own working directory (the mirror
# plays each map once, with seed 0). A game whose host fails or writes no result gets a crash line
# in results.jsonl.
run_series() {
    local map=$1 opponent=$2 dir=$3 games=$seeds seed host_pid status line reason shown
    local -a against
    set +e
    trap '[[ -n "${host_pid:-}" ]] && kill -TERM "$host_pid" 2>/dev/null; exit 143' TERM
    if [[ "$opponent" == mirror ]]; then
        against=(--opponent-module "$module")
        games=1
        shown="module $(basename "$module")"
    else
        against=(--opponent "$opponent")
        shown=$opponent
    fi
    mkdir -p "$dir"
    for (( seed = 0; seed < games; ++seed )); do
        rm -f "$dir/game-$seed.result"
        "$host" --module "$module" --map "$map" "${against[@]}" --frames "$frames" --seed "$seed" \
            --workdir "$dir" --result "$dir/game-$seed.result" > "$dir/game-$seed.log" 2>&1 &
        host_pid=$!
        wait "$host_pid"
        status=$?
        host_pid=""
        line=""
        [[ -f "$dir/game-$seed.result" ]] && line=$(head -n 1 "$dir/game-$seed.result")
        if (( status == 0 )) && [[ -n "$line" ]] && (( $(wc -l < "$dir/game-$seed.result") == 1 )); then
            printf '%s\n' "$line" >> "$dir/results.jsonl"
            echo "$(basename "$map") vs $shown, seed $seed: winner $(grep -o '"winner":"[a-z]*"' <<< "$line" | cut -d'"' -f4)"
        else
            if (( status > 128 )); then reason="host killed by signal $(( status - 128 ))"
            elif (( status != 0 )); then reason="host exit status $status"
            else reason="host wrote no result"; fi
            reason="$reason; $(tail -n 1 "$dir/game-$seed.log" 2>/dev/null) (game-$seed.log)"
            printf '{"map":"%s","opponent":"%s","seed":%d,"crashed":true,"reason":"%s"}\n' \
                "$(json_text "$(basename "$map")")" "$(json_text "$shown")" "$seed" "$(json_text "$reason")" >> "$dir/results.jsonl"
            echo "$(basename "$map") vs $shown, seed $seed: CRASH ($reason)"
        fi
        rm -f "$dir/game-$seed.result"
    done
}

stop() {
    trap - INT TERM
    echo "batch.sh: stopping the games" >&2
    local running
    running=$(jobs -rp)
    [[ -n "$running" ]] && kill -TERM $running 2>/dev/null
    wait
    exit 130
}
trap stop INT TERM

# Each series once, however often its map or opponent was named.
declare -A named=()
series=()
for map in "${maps[@]}"; do
    against=("${opponents[@]}")
    (( mirror )) && against+=(mirror)
    for opponent in "${against[@]}"; do
        entry="$map"$'\t'"${opponent,,}"
        [[ -n "${named[$entry]:-}" ]] && continue
        named[$entry]=1
        series+=("$entry")
    done
done
games_text="$seeds game(s) a series"
(( mirror )) && games_text+=", the mirror one a map"
echo "batch: ${#series[@]} series at $frames frames, $games_text, $jobs at once, into $out"

for entry in "${series[@]}"; do
    while (( $(jobs -rp | wc -l) >= jobs )); do wait -n || true; done
    map=${entry%%$'\t'*}
    opponent=${entry#*$'\t'}
    run_series "$map" "$opponent" "$out/series/$(series_name "$map" "$opponent")" &
done
wait

echo
"$report" "$out"
