#!/usr/bin/env bash
# Profiles pelorin on a set of typical calls and writes scripts/link_order.txt, the order in which
# the link lays out the functions and variables those calls touch (see scripts/link_order.py for
# why and how). Redo it when the code has changed much: a stale or missing list only costs speed,
# the build takes what it still finds.
#
#   scripts/link_order.sh                the list from a Release build in build-order/
#   PELORIN_SHARED_DIR   corpus and answers for the profile besides examples/ (default: ../shared)
#   PELORIN_ORDER_BUILD  build tree (default: build-order/ in the checkout)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"

pelorin_need_packages "${PELORIN_BUILD_PACKAGES[@]}" valgrind python3
build=${PELORIN_ORDER_BUILD:-$PELORIN_ROOT/build-order}
pelorin_configure "$build" -DCMAKE_BUILD_TYPE=Release -DPELORIN_TESTS=OFF
ninja -C "$build" pelorin >/dev/null
bin=$build/pelorin
ex=$PELORIN_ROOT/examples
shared=${PELORIN_SHARED_DIR:-$PELORIN_ROOT/../shared}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One call a line, its arguments tab-separated: the usage, then each mode on our examples and, where
# the corpus is at hand, on a benchmark of median size of each track and its answer.
{
    printf '\n'
    printf '%s\tout.sl\tfalse\n%s\tout.sl\ttrue\n' "$ex/max2.sl" "$ex/counter.sl"
    printf '%s\tCMPTRK_LIA\n%s\tCMPTRK_INV\n' "$ex/max2.sl" "$ex/counter.sl"
    printf '%s\t%s\n' "$ex/max2.answer" "$ex/max2.sl"
    if [ -d "$shared/corpus" ]; then
        c=$shared/corpus
        s=$shared/solutions
        printf '%s\tCMPTRK_GENERAL\n' "$c/General_Track/General_plus10.sl"
        printf '%s\tout.sl\tfalse\n' "$c/General_Track/logcount2-d5.sl"
        printf '%s\tCMPTRK_GENERAL\n' "$c/General_Track/logcount2-d5.sl"
        printf '%s\t%s\n' "$s/General_Track/unbdd_inv_gen_array.sl.out" "$c/General_Track/unbdd_inv_gen_array.sl"
        while IFS=$'\t' read -r file track; do
            printf '%s\tout.sl\tfalse\n%s\t%s\n' "$c/$file" "$c/$file" "$track"
            [ ! -f "$s/$file.out" ] || printf '%s\t%s\n' "$s/$file.out" "$c/$file"
        done <<'EOF'
CLIA_Track/fg_array_search_6.sl	CMPTRK_LIA
Inv_Track/ex7.sl	CMPTRK_INV
PBE_BV_Track/icfp_gen_2.11.sl	CMPTRK_PBE
PBE_Strings_Track/univ_4_short.sl	CMPTRK_PBE
General_Track/CrCi/CrCy_7-P11-D5-sIn6.sl	CMPTRK_GENERAL
EOF
        printf '%s\tout.sl\ttrue\n' "$c/Inv_Track/ex7.sl"
    fi
} >"$work/calls"

# A line: the call's number, a tab, its arguments.
trace_one() {
    local -a args
    IFS=$'\t' read -r -a args <<<"$1"
    local number=${args[0]} dir=$work/call.${args[0]}
    mkdir "$dir"
    (cd "$dir" && valgrind --tool=lackey --trace-mem=yes --log-file="$work/trace.$number" \
        "$bin" "${args[@]:1}" >/dev/null 2>&1) || true
    # Only first touches count: the trace shrinks to each access's first line.
    awk '!seen[$0]++' "$work/trace.$number" >"$work/trace.$number.first"
    mv "$work/trace.$number.first" "$work/trace.$number"
    rm -rf "$dir"
}
export -f trace_one
export bin work

nl -ba -w1 -s$'\t' "$work/calls" | tr '\n' '\0' | xargs -0 -P "$(nproc)" -I{} bash -c 'trace_one "$1"' _ {}
calls=$(wc -l <"$work/calls")
traces=()
for ((i = 1; i <= calls; i++)); do traces+=("$work/trace.$i"); done
python3 "$PELORIN_ROOT/scripts/link_order.py" "$bin" "${traces[@]}" >"$work/order"
mv "$work/order" "$PELORIN_ROOT/scripts/link_order.txt"
echo "scripts/link_order.txt: $(grep -vc '^#' "$PELORIN_ROOT/scripts/link_order.txt") symbols from $calls calls"
