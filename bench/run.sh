#!/usr/bin/env bash
# Measures pelorin per call on real corpus files, as the cluster calls it: the wall time of many
# calls (median, minimum, maximum; process start included) and, when valgrind is installed, the
# instructions of one call counted by callgrind.
#
#   bench/run.sh [RUNS]      RUNS calls per case, default 50
#   PELORIN_SHARED_DIR       corpus and answers (default: ../shared beside the checkout)
#   PELORIN_BENCH_BUILD      build tree (default: build-bench/, Release, without tests)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/deps.sh"

runs=${1:-50}
shared=${PELORIN_SHARED_DIR:-$PELORIN_ROOT/../shared}
if [ ! -d "$shared/corpus" ] || [ ! -f "$shared/solutions/pairs.tsv" ]; then
    echo "No corpus under $shared (set PELORIN_SHARED_DIR)" >&2
    exit 1
fi
shared=$(cd "$shared" && pwd)

pelorin_need_packages cmake ninja-build g++ flex bison libboost-dev
build=${PELORIN_BENCH_BUILD:-$PELORIN_ROOT/build-bench}
pelorin_configure "$build" -DCMAKE_BUILD_TYPE=Release -DPELORIN_TESTS=OFF
ninja -C "$build" pelorin >/dev/null
bin=$build/pelorin

largest() { find "$@" -name '*.sl' -type f -printf '%s %p\n' | sort -rn | awk 'NR == 1' | cut -d' ' -f2-; }
big=$(largest "$shared/corpus")
big_inv=$(largest "$shared/corpus/Inv_Track")
# Answered benchmarks by size: the largest is the heaviest post-processing call with a real
# answer, the one of median size a typical call.
pairs=$(while IFS=$'\t' read -r answer benchmark; do
            printf '%s %s\t%s\n' "$(stat -c %s "$shared/$benchmark")" "$answer" "$benchmark"
        done <"$shared/solutions/pairs.tsv" | sort -rn | cut -d' ' -f2-)
pair=$(awk 'NR == 1' <<<"$pairs")
answer=$shared/${pair%%$'\t'*}
answered=$shared/${pair#*$'\t'}
pair=$(awk '{ v[NR] = $0 } END { print v[int((NR + 1) / 2)] }' <<<"$pairs")
typical_answer=$shared/${pair%%$'\t'*}
typical=$shared/${pair#*$'\t'}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# median of the numbers on standard input
median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

instructions() {
    command -v valgrind >/dev/null 2>&1 || { echo "-"; return; }
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$@" >/dev/null 2>&1
    awk '/^summary:/ { print $2 }' "$work/callgrind.out"
}

# measure LABEL COMMAND...: one checked call first, so that a failing call is never timed.
measure() {
    local label=$1
    shift
    local status=0
    "$@" >"$work/first.out" 2>&1 || status=$?
    if [ "$status" != 0 ]; then
        printf '%-34s FAILED with status %s: %s\n' "$label" "$status" "$(head -c 200 "$work/first.out")"
        return
    fi
    local times=() i start end
    for ((i = 0; i < runs; i++)); do
        start=$EPOCHREALTIME
        "$@" >/dev/null 2>&1
        end=$EPOCHREALTIME
        times+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", (e - s) * 1000 }')")
    done
    local sorted
    sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    printf '%-34s %9s %9s %9s %14s   %s\n' "$label" \
        "$(median <<<"$sorted")" "$(head -1 <<<"$sorted")" "$(tail -1 <<<"$sorted")" \
        "$(instructions "$@")" "$(head -1 "$work/first.out" | cut -c1-60)"
}

echo "pelorin $(git -C "$PELORIN_ROOT" rev-parse --short HEAD 2>/dev/null || echo '?'), $runs calls per case, $(nproc) cores"
echo "largest benchmark:           ${big#"$shared"/} ($(stat -c %s "$big") bytes)"
echo "largest invariant benchmark: ${big_inv#"$shared"/} ($(stat -c %s "$big_inv") bytes)"
echo "largest answered benchmark:  ${answered#"$shared"/} with ${answer#"$shared"/}"
echo "typical answered benchmark:  ${typical#"$shared"/} ($(stat -c %s "$typical") bytes) with ${typical_answer#"$shared"/}"
echo
printf '%-34s %9s %9s %9s %14s   %s\n' case "median ms" "min ms" "max ms" instructions "first output line"
measure "process start (/bin/true)" /bin/true
measure "parse and print, largest" "$bin" "$big" out.sl false
measure "parse and compile, largest inv" "$bin" "$big_inv" out.sl true
measure "track validation, largest" "$bin" "$big" CMPTRK_GENERAL
measure "post-processing, largest answered" "$bin" "$answer" "$answered"
measure "post-processing, typical answered" "$bin" "$typical_answer" "$typical"
