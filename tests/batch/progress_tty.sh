#!/usr/bin/env bash
# The progress display as a person sees it: pelorin-batch runs in a tmux pane (a real terminal), and
# the pane's screen is read while the jobs run and after they end.
#   progress_tty.sh PELORIN_BATCH FIXTURES
set -euo pipefail
batch=$(realpath "$1")
fixtures=$(cd "$2" && pwd)
if ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed: skipped"
    exit 77
fi
work=$(mktemp -d)
socket="pelorin-progress-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

# A slow stand-in for pelorin: half a second a job, one job at a time, so the bar is seen moving;
# broken.sl fails.
cat >slow.sh <<'STANDIN'
#!/bin/sh
sleep 0.5
case "$1" in *broken*) exit 1 ;; esac
echo starexec-valid=true
STANDIN
chmod +x slow.sh

fail=0
check() { # check DESCRIPTION COMMAND...
    if ! "${@:2}"; then
        echo "FAIL: $1"
        fail=1
    fi
}

# run_in_pane WIDTH NAME: starts the batch in a detached pane of that width.
run_in_pane() {
    tmux -L "$socket" new-session -d -s "$2" -x "$1" -y 20 \
        "TERM=xterm '$batch' -j 1 --pelorin ./slow.sh track '$fixtures/tree'; echo \"exit status \$?\"; sleep 60"
}
screen() { tmux -L "$socket" capture-pane -p -t "$1"; }
wait_for() { # wait_for NAME PATTERN: until the pane shows it (20 s at most)
    for _ in $(seq 100); do
        if screen "$1" | grep -Eq "$2"; then
            return 0
        fi
        sleep 0.2
    done
    return 1
}

run_in_pane 100 wide
check "the bar appears while jobs run" wait_for wide '^\[#*\.+\] [1-4]/5  failures [01]  [0-9.]+/s  left [0-9]+:[0-9]{2}'
during=$(screen wide)
check "the bar is 40 cells wide on a wide terminal" \
    bash -c "grep -Eq '^\[[#.]{40}\] ' <<<'$during'"
check "the bar is one line, redrawn in place" test "$(grep -c 'failures' <<<"$during")" = 1
check "the batch ends" wait_for wide '^exit status 1$'
after=$(screen wide)
check "the final bar shows all five jobs, the failure, and no time left" \
    bash -c "grep -Eq '^\[#{40}\] 5/5  failures 1  [0-9.]+/s  left 0:00$' <<<'$after'"
check "the summary follows the bar" bash -c "grep -Eq '^valid +4$' <<<'$after' && grep -Eq '^syntax-error +1$' <<<'$after'"
check "no progress line is left behind" test "$(grep -c 'failures' <<<"$after")" = 1

# On a narrow terminal the numbers stay and the bar goes, without wrapping.
run_in_pane 40 narrow
check "a narrow terminal shows the numbers without a bar" wait_for narrow '^[1-5]/5  failures [01]  '
narrow=$(screen narrow)
check "nothing wraps on a narrow terminal" bash -c "! grep -q '^\\[' <<<'$narrow' && [ \$(grep -c failures <<<'$narrow') = 1 ]"

if [ "$fail" = 0 ]; then
    echo "progress display: all checks passed"
fi
exit "$fail"
