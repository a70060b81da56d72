#!/usr/bin/env bash
# Runs pelorin-explain on answers written here against the benchmarks beside this script:
#   run.sh PELORIN_EXPLAIN
set -u
explain=$1
[[ $explain == /* ]] || explain=$PWD/$explain
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# case NAME BENCHMARK ANSWER EXPECTED_STDOUT [STATUS [STDERR]]
# ANSWER is the text of the answer file ("-" for none); the run happens in a fresh directory.
case_() {
    local name=$1 benchmark=$2 answer=$3 want_out=$4 want_status=${5:-0} want_err=${6:-}
    local dir=$work/$name
    mkdir "$dir"
    [ "$answer" != - ] && printf '%s\n' "$answer" >"$dir/answer"
    (cd "$dir" && "$explain" answer "$here/$benchmark" >stdout 2>stderr)
    local status=$?
    local out err
    out=$(cat "$dir/stdout") err=$(cat "$dir/stderr")
    if [ "$out" != "$want_out" ] || [ "$status" != "$want_status" ] || [ "$err" != "$want_err" ]; then
        echo "--- $name: status $status (want $want_status)"
        echo "stdout: $out"
        echo "want:   $want_out"
        echo "stderr: $err"
        echo "want:   $want_err"
        failed=1
    fi
}

fdef='(define-fun f ((x Int) (y Int)) Int'
case_ operator ite.sl "$fdef (* x y))" \
    '{"function":"f","nonterminal":"Start","path":[],"subterm":"(* x y)"}'
case_ literal ite.sl "$fdef (+ x 2))" \
    '{"function":"f","nonterminal":"Start","path":[1],"subterm":"2"}'
case_ nested ite.sl "$fdef (ite (<= x y) y (ite (and (<= x y) (= x y)) x y)))" \
    '{"function":"f","nonterminal":"B","path":[2,0,1],"subterm":"(= x y)"}'
case_ adheres ite.sl "$fdef (ite (and (<= x y) (<= y 1)) (+ y 1) x))" ''
# The answer's own argument names stand for the grammar's.
case_ renamed-arguments ite.sl '(define-fun f ((u Int) (v Int)) Int (+ u (+ v 2)))' \
    '{"function":"f","nonterminal":"Start","path":[1,1],"subterm":"2"}'
# Through a non-terminal that is an alternative on its own: the violation is inside Inner.
case_ chained-non-terminal ite.sl '(define-fun g ((x Int)) Int (* x (- x 1)))' \
    '{"function":"g","nonterminal":"Start","path":[1],"subterm":"(- x 1)"}'
# One line per rejected answer, in the benchmark's order of functions, not the answer's.
case_ functions-in-order ite.sl "(define-fun g ((x Int)) Int 2)
$fdef (- x y))" \
    '{"function":"f","nonterminal":"Start","path":[],"subterm":"(- x y)"}
{"function":"g","nonterminal":"Start","path":[],"subterm":"2"}'
case_ smallest-of-alternatives smallest.sl '(define-fun h ((x Int)) Int (+ (+ x 1) 2))' \
    '{"function":"h","nonterminal":"C","path":[1],"subterm":"2"}'
# The deepest answer the parser takes (3330 levels), on half the usual stack as pelorin's own case
# has it (three times that under the sanitizers, whose frames are larger).
deep='(* x y)' deep_path=
for _ in $(seq 3329); do
    deep="(+ 1 $deep)" deep_path=${deep_path:+$deep_path,}1
done
stack=4096
[ "${PELORIN_SANITIZED:-0}" = 1 ] && stack=12288
(
    ulimit -s "$stack"
    case_ deepest ite.sl "$fdef $deep)" \
        "{\"function\":\"f\",\"nonterminal\":\"Start\",\"path\":[$deep_path],\"subterm\":\"(* x y)\"}"
    exit $failed
) || failed=1
case_ unanswered ite.sl '' ''
case_ no-answer-file ite.sl - '' 1 'pelorin-explain: answer: can not open file'
case_ no-function nofun.sl "$fdef x)" '' 1 'pelorin-explain: The benchmark has no function to synthesize.'
case_ answer-out-of-scope ite.sl "$fdef (+ x z))" '' 1 \
    'pelorin-explain: Could not resolve identifier "z"'

exit $failed
