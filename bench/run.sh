#!/usr/bin/env bash
# Measures pelorin per call as the cluster calls it, one process each, against the floor (a small
# program that opens its files, reads them and exits) and against cvc4's parser
# (cvc4 --lang sygus1 --parse-only) on the same files, all interleaved in one run:
#   - a sample of the corpus (smallest, median, large = 90th percentile by size, largest), each in
#     parse and print, parse and compile, and track validation;
#   - every real answer of solutions/pairs.tsv in post-processing (floor: both files; cvc4: the
#     benchmark).
# It prints medians, the ratios pelorin / floor and pelorin / cvc4 (median and worst file per
# mode), the seconds of all real answers, peak memory, and the instructions of one call per sample
# as callgrind counts them (stable on a noisy machine). A measurement, not a test.
#
#   bench/run.sh [ROUNDS [ANSWER_ROUNDS]]   calls per sample case (default 21) and per answer (1)
#   PELORIN_SHARED_DIR       corpus and answers (default: ../shared beside the checkout)
#   PELORIN_BENCH_BUILD      build tree (default: build-bench/, Release, without tests)
#   PELORIN_BENCH_BINARY     measure this pelorin instead of the one built (e.g. an older build)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/deps.sh"

rounds=${1:-21}
answer_rounds=${2:-1}
shared=${PELORIN_SHARED_DIR:-$PELORIN_ROOT/../shared}
if [ ! -d "$shared/corpus" ] || [ ! -f "$shared/solutions/pairs.tsv" ]; then
    echo "No corpus under $shared (set PELORIN_SHARED_DIR)" >&2
    exit 1
fi
shared=$(cd "$shared" && pwd)

pelorin_need_packages cmake ninja-build g++ lld flex bison libboost-dev cvc4
build=${PELORIN_BENCH_BUILD:-$PELORIN_ROOT/build-bench}
pelorin_configure "$build" -DCMAKE_BUILD_TYPE=Release -DPELORIN_TESTS=OFF -DPELORIN_BENCH=ON
ninja -C "$build" pelorin pelorin_floor pelorin_bench >/dev/null
bin=$(realpath "${PELORIN_BENCH_BINARY:-$build/pelorin}")
floor=$build/bench/pelorin_floor
cvc4=$(command -v cvc4)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sample: files by size, then the ones at the chosen ranks.
find "$shared/corpus" -name '*.sl' -type f -printf '%s\t%p\n' | sort -n >"$work/sizes"
sample=$(awk -F'\t' '{ v[NR] = $0 } END {
    print "small\t" v[1]; print "median\t" v[int((NR + 1) / 2)]
    print "large\t" v[int(NR * 0.9)]; print "largest\t" v[NR] }' "$work/sizes")

# plan line: mode, file, bytes, tool, command...
plan=$work/plan
while IFS=$'\t' read -r rank bytes path; do
    name="$rank ${path#"$shared"/corpus/}"
    for mode in "parse and print" "parse, compile" "track validation"; do
        case $mode in
        "parse and print") args=("$path" out.sl false) ;;
        "parse, compile") args=("$path" out.sl true) ;;
        *) args=("$path" CMPTRK_GENERAL) ;;
        esac
        printf '%s\t%s\t%s\tpelorin\t%s' "$mode" "$name" "$bytes" "$bin"
        printf '\t%s' "${args[@]}"
        printf '\n%s\t%s\t%s\tfloor\t%s\t%s\n' "$mode" "$name" "$bytes" "$floor" "$path"
        printf '%s\t%s\t%s\tcvc4\t%s\t--lang\tsygus1\t--parse-only\t%s\n' "$mode" "$name" "$bytes" "$cvc4" "$path"
    done
done <<<"$sample" >"$plan"
while IFS=$'\t' read -r answer benchmark; do
    bytes=$(stat -c %s "$shared/$benchmark")
    name=${answer#solutions/}
    printf 'post-processing\t%s\t%s\tpelorin\t%s\t%s\t%s\n' "$name" "$bytes" "$bin" "$shared/$answer" "$shared/$benchmark"
    printf 'post-processing\t%s\t%s\tfloor\t%s\t%s\t%s\n' "$name" "$bytes" "$floor" "$shared/$answer" "$shared/$benchmark"
    printf 'post-processing\t%s\t%s\tcvc4\t%s\t--lang\tsygus1\t--parse-only\t%s\n' "$name" "$bytes" "$cvc4" "$shared/$benchmark"
done <"$shared/solutions/pairs.tsv" >>"$plan"

echo "pelorin $bin ($(git -C "$PELORIN_ROOT" rev-parse --short HEAD 2>/dev/null || echo '?')), $(nproc) cores, $(date -u '+%F %H:%M') UTC"
echo "$rounds rounds per sample case, $answer_rounds per real answer ($(wc -l <"$shared/solutions/pairs.tsv") answers)"
echo
cd "$work"
"$build/bench/pelorin_bench" "$plan" "$rounds" "$answer_rounds"

# Instructions of one call: every sample file in each mode, and three real answers: the one whose
# benchmark is of median size among the answered ones, the one of the smallest and of the largest.
if command -v valgrind >/dev/null 2>&1; then
    instructions() {
        valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$@" >/dev/null 2>&1 || true
        awk '/^summary:/ { print $2 }' "$work/callgrind.out"
    }
    echo
    echo "instructions of one call (callgrind):"
    printf '  %-8s %7s %10s %16s %15s %17s %12s\n' file bytes floor "parse and print" "parse, compile" \
        "track validation" "cvc4 parse"
    while IFS=$'\t' read -r rank bytes path; do
        printf '  %-8s %7s %10s %16s %15s %17s %12s\n' "$rank" "$bytes" "$(instructions "$floor" "$path")" \
            "$(instructions "$bin" "$path" out.sl false)" "$(instructions "$bin" "$path" out.sl true)" \
            "$(instructions "$bin" "$path" CMPTRK_GENERAL)" \
            "$(instructions "$cvc4" --lang sygus1 --parse-only "$path")"
    done <<<"$sample"
    while IFS=$'\t' read -r answer benchmark; do
        printf '%s\t%s\t%s\n' "$(stat -c %s "$shared/$benchmark")" "$answer" "$benchmark"
    done <"$shared/solutions/pairs.tsv" | sort -n -k1,1 -k2,2 >"$work/answers"
    echo "post-processing:"
    printf '  %-8s %-44s %7s %10s %12s\n' answer file bytes floor pelorin
    awk -F'\t' '{ v[NR] = $0 } END {
        print "smallest\t" v[1]; print "typical\t" v[int((NR + 1) / 2)]; print "largest\t" v[NR] }' \
        "$work/answers" | while IFS=$'\t' read -r rank bytes answer benchmark; do
        printf '  %-8s %-44s %7s %10s %12s\n' "$rank" "${answer#solutions/}" "$bytes" \
            "$(instructions "$floor" "$shared/$answer" "$shared/$benchmark")" \
            "$(instructions "$bin" "$shared/$answer" "$shared/$benchmark")"
    done
fi
