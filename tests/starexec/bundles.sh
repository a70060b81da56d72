#!/usr/bin/env bash
# Unpacks each StarExec processor into a directory of its own and runs its process script end to
# end on real benchmarks and answers, comparing with what the build's pelorin prints for them.
#   bundles.sh BUNDLE_DIR PELORIN SHARED_DIR
set -u
bundles=$1 pelorin=$2 shared=$3
[[ $pelorin == /* ]] || pelorin=$PWD/$pelorin
[[ $bundles == /* ]] || bundles=$PWD/$bundles
if [ ! -d "$shared/corpus" ] || [ ! -f "$shared/solutions/pairs.tsv" ]; then
    echo "skipped: $shared is absent"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "--- $*"
    failed=1
}

# unpack NAME: the archive NAME.tgz unpacked into $work/NAME
unpack() {
    mkdir "$work/$1"
    tar -C "$work/$1" -xzf "$bundles/$1.tgz" || fail "$1.tgz does not unpack"
    [ -x "$work/$1/process" ] || fail "$1.tgz has no executable process at its top"
    [ -x "$work/$1/bin/pelorin" ] || fail "$1.tgz has no bin/pelorin"
}

# The binary must not depend on the build machine's libraries, the C library included.
static_binary() {
    local bin=$1
    ldd "$bin" 2>&1 | grep -q 'not a dynamic executable' || fail "$bin is dynamic: $(ldd "$bin" 2>&1)"
    if readelf -d "$bin" | grep -q NEEDED; then
        fail "$bin needs shared libraries: $(readelf -d "$bin" | grep NEEDED)"
    fi
    if readelf -lW "$bin" | grep -q INTERP; then
        fail "$bin asks for a dynamic loader"
    fi
}

# --- Benchmark processors: a valid and an invalid benchmark per track, run from another directory.
corpus=$shared/corpus
while read -r track valid invalid; do
    name=pelorin-$track
    unpack "$name"
    static_binary "$work/$name/bin/pelorin"
    for benchmark in "$valid" "$invalid"; do
        want=$(cd "$work" && "$pelorin" "$corpus/$benchmark" "$track")
        mkdir "$work/run" && cd "$work/run" || exit 1
        got=$("../$name/process" "$corpus/$benchmark")
        status=$?
        cd "$work" || exit 1
        [ -z "$(ls -A run)" ] || fail "$name left files in its working directory"
        rm -rf "$work/run"
        [ "$status" = 0 ] || fail "$name $benchmark: exit status $status"
        [ "$got" = "$want" ] || fail "$name $benchmark printed:"$'\n'"$got"$'\n'"pelorin printed:"$'\n'"$want"
    done
    grep -qx 'starexec-valid=true' <<<"$(cd "$work" && "$name/process" "$corpus/$valid")" ||
        fail "$name: $valid is not valid"
    grep -qx 'starexec-valid=false' <<<"$(cd "$work" && "$name/process" "$corpus/$invalid")" ||
        fail "$name: $invalid is not invalid"
done <<'TRACKS'
CMPTRK_GENERAL General_Track/hd-02-d0-prog.sl Inv_Track/anfp-new.sl
CMPTRK_INV Inv_Track/anfp-new.sl CLIA_Track/fg_VC22_a.sl
CMPTRK_LIA CLIA_Track/fg_VC22_a.sl General_Track/hd-02-d0-prog.sl
CMPTRK_PBE PBE_Strings_Track/bikes-long-repeat.sl CLIA_Track/fg_VC22_a.sl
TRACKS

# --- Post-processor: all cases at once from one working directory, with relative paths, the way
# job pairs share a node; each must print what pelorin prints alone and keep the query it writes.
unpack pelorin-post
static_binary "$work/pelorin-post/bin/pelorin"
answer=solutions/General_Track/hd-01-d5-prog.sl.out
mkdir "$work/node" "$work/tmp" && ln -s "$shared" "$work/node/shared"
cases=(
    "good $answer corpus/General_Track/hd-01-d5-prog.sl adheres=true"
    "unsolved $answer corpus/CLIA_Track/fg_VC22_a.sl starexec-result=unsolved"
    "out-of-grammar $answer corpus/General_Track/hd-02-d0-prog.sl starexec-result=violates_grammar"
    "no-output solutions/absent.out corpus/General_Track/hd-01-d5-prog.sl can"
)
pids=()
for entry in "${cases[@]}"; do
    read -r name output benchmark _ <<<"$entry"
    mkdir "$work/node/$name" "$work/alone-$name"
    (cd "$work/alone-$name" && "$pelorin" "$shared/$output" "$shared/$benchmark" >stdout 2>stderr; echo $? >status)
    (cd "$work/node" && TMPDIR=$work/tmp ../pelorin-post/process "shared/$output" "shared/$benchmark" "$name" \
        >"$name.stdout" 2>"$name.stderr"; echo $? >"$name.status") &
    pids+=($!)
done
wait "${pids[@]}"
query=__sygus_grmrchecker_output.smt
for entry in "${cases[@]}"; do
    read -r name _ _ first <<<"$entry"
    alone=$work/alone-$name
    for stream in stdout stderr status; do
        cmp -s "$alone/$stream" "$work/node/$name.$stream" ||
            fail "post $name: $stream differs from pelorin's:"$'\n'"$(diff "$alone/$stream" "$work/node/$name.$stream")"
    done
    grep -q "^$first" "$alone/stdout" || fail "post $name: pelorin did not print $first"
    if [ -f "$alone/$query" ]; then
        cmp -s "$alone/$query" "$work/node/$name/$query" || fail "post $name: the query was not kept in OUTDIR"
    fi
    for kept in "$work/node/$name"/*; do
        [ ! -e "$kept" ] || [ "${kept##*/}" = "$query" ] || fail "post $name: OUTDIR holds ${kept##*/}"
    done
done
[ -f "$work/node/good/$query" ] || fail "post good: no query in OUTDIR"
[ -z "$(ls -A "$work/tmp")" ] || fail "post-processor left $(ls "$work/tmp") in TMPDIR"
for left in "$work/node"/__sygus*; do
    [ ! -e "$left" ] || fail "post-processor left ${left##*/} in its caller's directory"
done

# --- The binary alone in an otherwise empty root, as on a machine without this one's libraries:
# post-processing there must print what the build's pelorin prints here.
mkdir -p "$work/root/in" "$work/here"
cp "$work/pelorin-post/bin/pelorin" "$work/root/pelorin"
cp "$shared/$answer" "$work/root/in/answer"
cp "$shared/corpus/General_Track/hd-01-d5-prog.sl" "$work/root/in/benchmark.sl"
if chroot "$work/root" /pelorin /in/benchmark.sl CMPTRK_GENERAL >/dev/null 2>"$work/chroot.err"; then
    want=$(cd "$work/here" && "$pelorin" "$work/root/in/answer" "$work/root/in/benchmark.sl")
    got=$(chroot "$work/root" /pelorin /in/answer /in/benchmark.sl)
    [ "$got" = "$want" ] || fail "pelorin in an empty root printed:"$'\n'"$got"$'\n'"instead of:"$'\n'"$want"
    cmp -s "$work/here/$query" "$work/root/$query" || fail "pelorin in an empty root wrote another query"
elif grep -q 'Operation not permitted' "$work/chroot.err"; then
    echo "note: chroot is not permitted here; the run in an empty root was left out"
else
    fail "pelorin does not run in an empty root: $(cat "$work/chroot.err")"
fi

# --- Killed while pelorin runs: the directory goes, the child goes, the signal is reported; under
# the shell of this machine and under bash, the shell of other distributions.
# A subshell with standard error closed off: bash reports a job that a signal ended there,
# whenever it notices.
killed_while_running() (
    shell=$1
    rm -rf "$work/slow" "$work/standin.pid"
    cp -R "$work/pelorin-post" "$work/slow"
    cat >"$work/slow/bin/pelorin" <<STANDIN
#!/bin/sh
echo \$\$ >"$work/standin.pid"
exec sleep 60
STANDIN
    (TMPDIR=$work/tmp exec $shell "$work/slow/process" a b "$work") &
    post=$!
    for _ in $(seq 100); do
        [ -s "$work/standin.pid" ] && break
        sleep 0.1
    done
    [ -n "$(ls -A "$work/tmp")" ] || fail "$shell: the post-processor made no working directory in TMPDIR"
    kill -TERM "$post"
    wait "$post"
    status=$?
    [ "$status" = 143 ] || fail "$shell: killed post-processor: exit status $status, not 143 (SIGTERM)"
    [ -z "$(ls -A "$work/tmp")" ] || fail "$shell: killed post-processor left $(ls "$work/tmp") in TMPDIR"
    if [ -s "$work/standin.pid" ] && kill -0 "$(cat "$work/standin.pid")"; then
        fail "$shell: killed post-processor left pelorin running"
        kill "$(cat "$work/standin.pid")"
    fi
    exit $failed
)
for shell in sh bash; do
    killed_while_running "$shell" 2>/dev/null || failed=1
done

exit $failed
