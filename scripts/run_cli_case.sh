#!/usr/bin/env bash
# Runs one command-line case: run_cli_case.sh PELORIN CASE_DIR SHARED_DIR
#
# A case directory holds:
#   args    the arguments, one per line (@SHARED@ stands for the shared data folder)
#   in/     files copied into the fresh working directory before the run
#   setup   a bash script run in the working directory after the copy, for inputs made at test
#           time (too large to keep in git, or with modes git does not keep)
#   prelude bash lines run just before pelorin starts, in its shell: limits (ulimit -v, -f) and
#           signals to ignore, as a user would set them
#   skip-sanitized  the case cannot run under the sanitizers (ulimit -v): the file says why;
#           the case is skipped when PELORIN_SANITIZED is 1
#   stdout  expected standard output (absent: must be empty)
#   stderr  expected standard error (absent: must be empty)
#   status  expected exit status (absent: 0)
#   out/    files the run must leave in the working directory, compared byte for byte
#   absent  names of files the run must not leave, one per line (glob patterns)
set -u
bin=$1 case_dir=$2 shared=$3
# The run happens in another directory, so a relative path would no longer find the binary.
[[ $bin == /* ]] || bin=$PWD/$bin
[[ $case_dir == /* ]] || case_dir=$PWD/$case_dir

args=()
if [ -f "$case_dir/args" ]; then
  while IFS= read -r line || [ -n "$line" ]; do
    if [[ $line == *@SHARED@* && ! -d $shared ]]; then
      echo "skipped: $shared is absent"
      exit 77
    fi
    args+=("${line//@SHARED@/$shared}")
  done <"$case_dir/args"
fi

if [ -f "$case_dir/skip-sanitized" ] && [ "${PELORIN_SANITIZED:-0}" = 1 ]; then
  echo "skipped under the sanitizers: $(cat "$case_dir/skip-sanitized")"
  exit 77
fi

work=$(mktemp -d) capture=$(mktemp -d)
trap 'rm -rf "$work" "$capture"' EXIT
[ -d "$case_dir/in" ] && cp -R "$case_dir/in/." "$work/"
if [ -f "$case_dir/setup" ] && ! (cd "$work" && bash "$case_dir/setup"); then
  echo "--- setup failed"
  exit 1
fi

prelude=:
[ -f "$case_dir/prelude" ] && prelude=$(cat "$case_dir/prelude")
(cd "$work" && eval "$prelude" && exec "$bin" "${args[@]}" >"$capture/stdout" 2>"$capture/stderr" </dev/null)
status=$?

failed=0
expect() { # expect NAME EXPECTED_FILE ACTUAL_FILE
  if ! cmp -s "$2" "$3"; then
    echo "--- $1 differs (expected, actual):"
    diff -u "$2" "$3" | cat -A | head -60
    failed=1
  fi
}
[ -f "$case_dir/stdout" ] || expect stdout /dev/null "$capture/stdout"
if [ -f "$case_dir/stdout" ]; then expect stdout "$case_dir/stdout" "$capture/stdout"; fi
if [ -f "$case_dir/stderr" ]; then expect stderr "$case_dir/stderr" "$capture/stderr"
else expect stderr /dev/null "$capture/stderr"; fi

want_status=0
[ -f "$case_dir/status" ] && want_status=$(tr -d '[:space:]' <"$case_dir/status")
if [ "$status" != "$want_status" ]; then
  echo "--- exit status $status, expected $want_status"
  failed=1
fi

if [ -d "$case_dir/out" ]; then
  while IFS= read -r -d '' want; do
    rel=${want#"$case_dir/out/"}
    if [ ! -f "$work/$rel" ]; then
      echo "--- file $rel was not left"
      failed=1
    else
      expect "file $rel" "$want" "$work/$rel"
    fi
  done < <(find "$case_dir/out" -type f -print0)
fi

if [ -f "$case_dir/absent" ]; then
  while IFS= read -r name || [ -n "$name" ]; do
    [ -z "$name" ] && continue
    if compgen -G "$work/$name" >/dev/null; then
      echo "--- file $name must not be left"
      failed=1
    fi
  done <"$case_dir/absent"
fi

exit $failed
