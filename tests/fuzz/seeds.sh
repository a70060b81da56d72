#!/usr/bin/env bash
# Writes the seed inputs of FuzzAnswer into OUT_DIR: seeds.sh OUT_DIR [SHARED_DIR]
# Its first byte tells the target what an input holds (see FuzzAnswer.cpp), so the answers and
# benchmarks of the shared data and of the command-line cases are written behind that byte.
set -euo pipefail
out=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
shared=${2:-$here/../../../shared}
mkdir -p "$out"

seed() { # seed NAME MODE FILE [FILE]: the mode byte, the first file, a zero byte and the second
  { printf "\\x$(printf %02x "$2")"; cat "$3"; if [ $# -ge 4 ]; then printf '\0'; cat "$4"; fi; } >"$out/$1"
}
text() { # text NAME MODE TEXT
  printf "\\x$(printf %02x "$2")%s" "$3" >"$out/$1"
}

# Answers to the four fixed benchmarks, adhering and not.
text answer0 0 $'0.01/0.02\t(define-fun f ((x Int) (y Int)) Int (ite (<= x y) y x))\n'
text answer0-let 0 $'0.01/0.02\t(define-fun f ((x Int) (y Int)) Int (let ((z Int x)) (+ z (- y 1))))\n'
text answer1 1 $'0.01/0.02\t(define-fun f ((x (BitVec 8))) (BitVec 8) (bvadd x #b00000001))\n'
text answer2 2 $'0.01/0.02\t(define-fun g ((s String) (n Int)) String (str.at s n))\n(define-fun h ((b Bool)) Bool (not b))\n'
text answer3 3 $'0.01/0.02\t(define-fun inv ((x Int) (y Int)) Bool (and (>= x 0) (>= y 0)))\n----------\nEOF\n'

n=0
for dir in "$here"/../cli/post-*/in; do
  files=("$dir"/*)
  [ ${#files[@]} -eq 2 ] || continue
  # The answer is the file that is no benchmark.
  if [[ ${files[0]} == *.sl ]]; then bench=${files[0]} answer=${files[1]}; else bench=${files[1]} answer=${files[0]}; fi
  # A case whose input is a directory (or missing) has nothing to put into a seed.
  [ -f "$bench" ] && [ -f "$answer" ] || continue
  seed "cli-pair-$((n++))" 5 "$answer" "$bench"
done

if [ -f "$shared/solutions/pairs.tsv" ]; then
  while IFS=$'\t' read -r answer bench; do
    name=$(basename "$bench" .sl)
    seed "pair-$name" 5 "$shared/$answer" "$shared/$bench"
    seed "bench-$name" 4 "$shared/$bench"
  done <"$shared/solutions/pairs.tsv"
fi
echo "$(ls "$out" | wc -l) seeds in $out"
