#!/usr/bin/env bash
# Runs two pelorin binaries on every corpus file in every mode (parse and print, compile, the four
# tracks) and on every real answer (post-processing), each call in a fresh directory, and reports
# every call whose standard output, standard error, exit status or written files differ. For changes
# that must keep every output byte for byte (speed-ups, refactorings).
#
#   scripts/compare_builds.sh OLD NEW [WORKERS]     exit status 1 when any call differs
#   PELORIN_SHARED_DIR   corpus and answers (default: ../shared beside the checkout)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
old=$(realpath "$1")
new=$(realpath "$2")
workers=${3:-$(nproc)}
shared=$(cd "${PELORIN_SHARED_DIR:-$root/../shared}" && pwd)
[ -d "$shared/corpus" ] && [ -f "$shared/solutions/pairs.tsv" ] || { echo "No corpus under $shared" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One job a line: the arguments of one call, tab-separated.
{
    find "$shared/corpus" -name '*.sl' -type f | sort | while read -r f; do
        printf '%s\tout.sl\tfalse\n%s\tout.sl\ttrue\n' "$f" "$f"
        for track in CMPTRK_GENERAL CMPTRK_INV CMPTRK_LIA CMPTRK_PBE; do printf '%s\t%s\n' "$f" "$track"; done
    done
    while IFS=$'\t' read -r answer benchmark; do
        printf '%s\t%s\n' "$shared/$answer" "$shared/$benchmark"
    done <"$shared/solutions/pairs.tsv"
} >"$work/jobs"

compare_one() {
    local line=$1 dir
    IFS=$'\t' read -r -a args <<<"$line"
    dir=$(mktemp -d "$work/call.XXXXXX")
    for side in old new; do
        local bin=$old
        [ "$side" = new ] && bin=$new
        mkdir "$dir/$side"
        (cd "$dir/$side" && { timeout 120 "$bin" "${args[@]}" >stdout 2>stderr; echo $? >status; })
    done
    diff -r "$dir/old" "$dir/new" >/dev/null || printf 'DIFF: %s\n' "${args[*]}"
    rm -rf "$dir"
}
export -f compare_one
export old new work

tr '\n' '\0' <"$work/jobs" | xargs -0 -P "$workers" -I{} bash -c 'compare_one "$1"' _ {} >"$work/diffs"
calls=$(wc -l <"$work/jobs")
differing=$(wc -l <"$work/diffs")
cat "$work/diffs"
echo "$calls calls, $differing differ"
[ "$differing" -eq 0 ]
