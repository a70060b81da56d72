#!/usr/bin/env bash
# Builds pelorin and runs it on the benchmarks under examples/ in every mode, in a scratch
# directory (post-processing leaves its work files in the current directory).
#   PELORIN_BUILD_DIR   build tree (default: build/ in the checkout)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"

pelorin_need_packages "${PELORIN_BUILD_PACKAGES[@]}"

build=${PELORIN_BUILD_DIR:-$PELORIN_ROOT/build}
pelorin_configure "$build"
# Build chatter only matters when the build fails.
ninja -C "$build" pelorin pelorin-explain pelorin-v2 >"$build/demo-build.log" 2>&1 || {
    cat "$build/demo-build.log" >&2
    exit 1
}
pelorin=$build/pelorin
explain=$build/pelorin-explain
v2=$build/pelorin-v2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$PELORIN_ROOT"/examples/* "$work/"
cd "$work"

run() {
    printf '\n$ pelorin %s\n' "$*"
    "$pelorin" "$@" || {
        echo "pelorin exited with status $?" >&2
        exit 1
    }
}
show() {
    printf -- '--- %s\n' "$1"
    cat "$1"
}

echo "== Parse, check and print back"
run max2.sl max2.out.sl false
show max2.out.sl

echo
echo "== Compile the invariant commands to core SyGuS"
run counter.sl counter.core.sl true
show counter.core.sl

echo
echo "== Validate benchmarks for competition tracks"
run max2.sl CMPTRK_GENERAL
run max2.sl CMPTRK_LIA
run counter.sl CMPTRK_INV

echo
echo "== Post-process a solver's answer: grammar check, sizes, verification query"
show max2.answer
run max2.answer max2.sl
if [ -f __sygus_grmrchecker_output.smt ]; then
    show __sygus_grmrchecker_output.smt
    if command -v z3 >/dev/null 2>&1; then
        # The query asserts the constraints with the answer in place: sat means it holds.
        printf '\n$ z3 __sygus_grmrchecker_output.smt\n'
        z3 __sygus_grmrchecker_output.smt
    fi
fi

echo
echo "== An answer outside its grammar, and where it leaves it"
printf '(define-fun max2 ((x Int) (y Int)) Int (ite (< x y) y x))\n' >lt.answer
show lt.answer
run lt.answer max2.sl
printf '\n$ pelorin-explain lt.answer max2.sl\n'
"$explain" lt.answer max2.sl

echo
echo "== SyGuS version 2: the benchmark for today's solvers, and their answer back"
printf '\n$ pelorin-v2 convert max2.sl max2.v2.sl\n'
"$v2" convert max2.sl max2.v2.sl
show max2.v2.sl
if command -v cvc5 >/dev/null 2>&1; then
    printf '\n$ cvc5 --lang sygus2 max2.v2.sl > max2.v2.answer\n'
    cvc5 --lang sygus2 --tlimit=10000 max2.v2.sl >max2.v2.answer
    show max2.v2.answer
    printf '\n$ pelorin-v2 answer max2.v2.answer max2.v1.answer max2.sl\n'
    "$v2" answer max2.v2.answer max2.v1.answer max2.sl
    show max2.v1.answer
    run max2.v1.answer max2.sl
fi
