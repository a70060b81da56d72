#!/usr/bin/env bash
# Converts every corpus benchmark with pelorin-v2 and lets cvc5 read each converted file.
#   corpus_cvc5.sh PELORIN_V2 SHARED
# A benchmark may be refused only for a construct without a v2 form (a grammar let or a
# LocalVariable); every converted file must parse. Exits 77 (skipped) without the corpus or cvc5.
set -uo pipefail
v2=$1 shared=$2
[ -d "$shared/corpus" ] || { echo "skipped: $shared/corpus is absent"; exit 77; }
command -v cvc5 >/dev/null || { echo "skipped: cvc5 is not installed"; exit 77; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

one() { # one BENCHMARK: prints "STATE path details"
  local bench=$1 converted msg
  converted=$out/$(printf '%s' "$bench" | md5sum | cut -c1-16).sl
  if ! msg=$("$v2" convert "$bench" "$converted" 2>&1); then
    case $msg in
      "A let in the grammar of "*" has no SyGuS v2 form."* | "LocalVariable in the grammar of "*" has no SyGuS v2 form."*)
        echo "refused $bench" ;;
      *) echo "FAILED-convert $bench $(printf '%s' "$msg" | tr '\n' ' ' | head -c 200)" ;;
    esac
    return
  fi
  if [ -e "$converted" ] && msg=$(timeout 30 cvc5 --lang sygus2 --parse-only "$converted" 2>&1) && [ -z "$msg" ]; then
    echo "read $bench"
  else
    echo "FAILED-cvc5 $bench $(printf '%s' "$msg" | tr '\n' ' ' | head -c 300)"
  fi
}
export -f one
export v2 out

find "$shared/corpus" -name '*.sl' | LC_ALL=C sort | xargs -P "$(nproc)" -I{} bash -c 'one "$1"' _ {} | awk '
  /^FAILED/ { print; failed = 1 }
  { count[$1]++ }
  END {
    printf "summary:"; for (state in count) printf " %s=%d", state, count[state]; printf "\n"
    if (!count["read"]) failed = 1
    exit failed
  }'
