#!/usr/bin/env bash
# pelorin-explain against pelorin on real answers: each General_Track answer of ../shared is
# checked against the benchmark of the next answer in the list, so that many leave their grammar
# (their own benchmarks they all keep to). pelorin-explain must give one line for each answer of size 0, for the same
# functions in the same order, nothing otherwise, and fail exactly where pelorin reports an error.
#   real_answers.sh PELORIN PELORIN_EXPLAIN SHARED_DIR
set -u
pelorin=$1 explain=$2 shared=$3
# The runs happen in other directories.
[[ $pelorin == /* ]] || pelorin=$PWD/$pelorin
[[ $explain == /* ]] || explain=$PWD/$explain
pairs=$shared/solutions/pairs.tsv
if [ ! -f "$pairs" ]; then
    echo "skipped: $pairs is absent"
    exit 77
fi

# compare_one ANSWER BENCHMARK: prints a line for a disagreement.
compare_one() {
    local dir verdict explained status
    dir=$(mktemp -d)
    verdict=$(cd "$dir" && timeout 60 "$PELORIN" "$1" "$2")
    explained=$(cd "$dir" && timeout 60 "$EXPLAIN" "$1" "$2" 2>/dev/null)
    status=$?
    rm -rf "$dir"
    local want_status=0
    grep -q '^syntax-error=' <<<"$verdict" && want_status=1
    # Functions of size 0, in the order of the details line.
    local rejected got
    rejected=$(sed -n 's/^exprs-details=//p' <<<"$verdict" | grep -o '([^ ]* 0)' | sed 's/^(\([^ ]*\) 0)$/\1/')
    got=$(sed -n 's/^{"function":"\([^"]*\)".*/\1/p' <<<"$explained")
    if [ "$status" != "$want_status" ] || [ "$rejected" != "$got" ]; then
        echo "differs: $1 $2 (status $status, rejected: ${rejected//$'\n'/ }; explained: ${got//$'\n'/ })"
    fi
}
export -f compare_one
export PELORIN=$pelorin EXPLAIN=$explain

list=$(mktemp)
trap 'rm -f "$list"' EXIT
awk -F'\t' -v s="$shared/" '
    $1 ~ /^solutions\/General_Track\// { if (prev != "") print prev "\t" s $2; prev = s $1 }
' "$pairs" >"$list"
count=$(wc -l <"$list")
# shellcheck disable=SC2016 # expanded by the inner bash
differences=$(tr '\t' '\n' <"$list" | xargs -d '\n' -n 2 -P "$(nproc)" bash -c 'compare_one "$1" "$2"' _)
if [ -n "$differences" ]; then
    printf '%s\n' "$differences"
    exit 1
fi
echo "$count pairs agree"
