#!/usr/bin/env bash
# The round trip through SyGuS v2: convert each v1 benchmark with pelorin-v2, let cvc5 solve the
# v2 text within a time limit, read its answer back with pelorin-v2 answer, grade it with pelorin
# against the v1 original, and check the verification query with cvc5 and z3.
#   v2_loop.sh PELORIN_V2 PELORIN SHARED [STRIDE] [SECONDS] [JOBS]
# Every STRIDE-th benchmark of the corpus is taken (1: all of them). Prints one line per
# benchmark and a summary; exits 1 if a solved benchmark does not adhere or a verifier does
# not answer sat, or if no answer was verified at all; 77 (skipped) without the corpus or a peer.
set -uo pipefail
v2=$1 pelorin=$2 shared=$3 stride=${4:-1} seconds=${5:-10} jobs=${6:-$(nproc)}
for bin in "$v2" "$pelorin"; do [[ $bin == /* ]] || { echo "give absolute paths" >&2; exit 2; }; done
[ -d "$shared/corpus" ] || { echo "skipped: $shared/corpus is absent"; exit 77; }
for tool in cvc5 z3; do command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }; done

one() { # one BENCHMARK: prints "STATE path details"
  local bench=$1 work
  work=$(mktemp -d)
  trap 'rm -rf "$work"' RETURN
  cd "$work" || return
  if ! "$v2" convert "$bench" bench.v2.sl >convert.out 2>&1; then
    echo "refused $bench $(head -c 120 convert.out | tr '\n' ' ')"; return
  fi
  # cvc5's own limit ends the search (cvc5 aborts then); timeout only guards against a hang. The
  # inner shell keeps the report of the abort out of ours.
  bash -c 'timeout "$1" cvc5 --lang sygus2 --tlimit="$2" bench.v2.sl; exit $?' _ $((seconds + 20)) $((seconds * 1000)) \
    >answer.v2 2>&1
  if ! grep -q define-fun answer.v2; then echo "unsolved $bench"; return; fi
  if ! "$v2" answer answer.v2 answer.v1 "$bench" >answer.out 2>&1; then
    echo "FAILED-answer $bench $(head -c 200 answer.out | tr '\n' ' ')"; return
  fi
  "$pelorin" answer.v1 "$bench" >grade.out 2>&1
  if ! grep -q '^adheres=true' grade.out; then
    echo "FAILED-grade $bench $(tr '\n' ' ' <grade.out | head -c 200)"; return
  fi
  local verdicts="" tool
  for tool in "cvc5 --lang smt2" "z3"; do
    # shellcheck disable=SC2086 # the tool's words
    verdicts+=" $(timeout 60 $tool __sygus_grmrchecker_output.smt 2>&1 | tail -n 1)"
  done
  if [ "$verdicts" != " sat sat" ]; then echo "FAILED-query $bench$verdicts"; return; fi
  echo "verified $bench"
}
export -f one
export v2 pelorin seconds

find "$shared/corpus" -name '*.sl' | LC_ALL=C sort | awk -v s="$stride" '(NR - 1) % s == 0' |
  xargs -P "$jobs" -I{} bash -c 'one "$1"' _ {} | tee /dev/stderr | awk '
    { count[$1]++ }
    END {
      printf "summary:"; for (state in count) printf " %s=%d", state, count[state]; printf "\n"
      for (state in count) if (state ~ /^FAILED/) exit 1
      if (!count["verified"]) exit 1
    }'
