#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and the sanitizers, then runs each on its seeds for a
# while, both at once: scripts/fuzz.sh [SECONDS]   (default 60 per target)
#   PELORIN_FUZZ_BUILD_DIR  build tree (default: build-fuzz/ in the checkout)
# Fails when a target does not build, or when a run finds a crash, a leak, a sanitizer report or an
# input slower than the time-out; the input is then left in the run's directory, printed below.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"

pelorin_need_packages "${PELORIN_BUILD_PACKAGES[@]}" "${PELORIN_FUZZ_PACKAGES[@]}"

seconds=${1:-60}
build=${PELORIN_FUZZ_BUILD_DIR:-$PELORIN_ROOT/build-fuzz}
shared=$PELORIN_ROOT/../shared
fuzz=$PELORIN_ROOT/tests/fuzz

if [ ! -f "$build/build.ninja" ]; then
  CXX=clang++ cmake -S "$PELORIN_ROOT" -B "$build" -G Ninja -DPELORIN_FUZZ=ON -DPELORIN_SANITIZE=ON \
    -DPELORIN_TESTS=OFF >/dev/null
fi
ninja -C "$build" FuzzBenchmark FuzzAnswer

# Fresh every time: libFuzzer adds what it finds to the first directory it is given.
run=$build/fuzz-run
rm -rf "$run"
mkdir -p "$run/bench-found" "$run/bench-seeds" "$run/answer-found" "$run/bench" "$run/answer"
"$fuzz/seeds.sh" "$run/answer-seeds" "$shared" >/dev/null
for input in "$PELORIN_ROOT"/tests/cli/*/in/*.sl; do
  [ -f "$input" ] || continue
  case_name=$(basename "$(dirname "$(dirname "$input")")")
  cp "$input" "$run/bench-seeds/$case_name-$(basename "$input")"
done
bench_seeds=("$run/bench-seeds")
[ -d "$shared/corpus" ] && bench_seeds+=("$shared"/corpus/*/)

# An input may take seconds under the sanitizers on a loaded machine; one that takes far longer
# is a hang.
options=(-dict="$fuzz/sygus.dict" -max_len=4096 -timeout=60 -max_total_time="$seconds" -print_final_stats=1)
( cd "$run/bench" && exec "$build/tests/fuzz/FuzzBenchmark" "${options[@]}" "$run/bench-found" "${bench_seeds[@]}" \
    >"$run/bench.log" 2>&1 ) &
bench_pid=$!
( cd "$run/answer" && exec "$build/tests/fuzz/FuzzAnswer" "${options[@]}" "$run/answer-found" "$run/answer-seeds" \
    >"$run/answer.log" 2>&1 ) &
answer_pid=$!

failed=0
report() { # report NAME STATUS
  local name=$1 status=$2
  if [ "$status" -eq 0 ]; then
    echo "$name: $(grep -E '^stat::number_of_executed_units' "$run/$name.log" | awk '{print $2}') runs, no finding"
  else
    failed=1
    echo "$name: failed with status $status; the end of $run/$name.log:"
    tail -40 "$run/$name.log"
    ls "$run/$name" | sed "s|^|  finding: $run/$name/|"
  fi
}
status=0; wait "$bench_pid" || status=$?; report bench "$status"
status=0; wait "$answer_pid" || status=$?; report answer "$status"
exit "$failed"
