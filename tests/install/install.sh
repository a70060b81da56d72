#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs what was installed.
#   install.sh BUILD_DIR SOURCE_DIR WITH_BATCH STATIC_RUNTIME
# WITH_BATCH is 1 when the build has pelorin-batch; STATIC_RUNTIME is 1 when pelorin should be
# fully static and pelorin-explain carry its C++ runtime (every build but the sanitizers').
set -u
build=$1 source=$2 with_batch=$3 static_runtime=$4
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failed=0
fail() {
    echo "--- $*"
    failed=1
}

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
programs=(pelorin pelorin-explain pelorin-v2)
[ "$with_batch" = 1 ] && programs+=(pelorin-batch)
for program in "${programs[@]}"; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
    page=$prefix/share/man/man1/$program.1
    if [ ! -f "$page" ]; then
        fail "the man page $program(1) is not installed"
    elif ! warnings=$(groff -man -ww -z "$page" 2>&1) || [ -n "$warnings" ]; then
        fail "$program(1) does not format cleanly: $warnings"
    fi
done

# Every key that pelorin prints in the command-line cases is documented.
# The page is formatted on long lines, without hyphenation and overstriking, to be searched.
keys=$(cat "$source"/tests/cli/*/stdout | grep -oE '^[a-z][a-z_-]* ?=' | sort -u)
page=$(groff -man -Tascii -rLL=1000n -rHY=0 "$source/man/pelorin.1" 2>/dev/null | sed 's/.\x08//g')
while IFS= read -r key; do
    grep -qF -- "$key" <<<"$page" || fail "pelorin(1) does not document $key"
done <<<"$keys"

if [ "$static_runtime" = 1 ]; then
    for program in pelorin pelorin-explain; do
        if readelf -d "$prefix/bin/$program" | grep -E 'NEEDED.*(libstdc\+\+|libgcc_s)'; then
            fail "the installed $program needs the C++ runtime of this machine"
        fi
    done
    if readelf -d "$prefix/bin/pelorin" | grep -q NEEDED; then
        fail "the installed pelorin needs shared libraries: $(readelf -d "$prefix/bin/pelorin" | grep NEEDED)"
    fi
fi

# The installed binaries, from elsewhere, on the README's examples.
run=$prefix/run
mkdir "$run" && cd "$run" || exit 1
examples=$source/examples
got=$(PATH=$prefix/bin:/usr/bin:/bin pelorin "$examples/max2.sl" CMPTRK_GENERAL)
[ "$got" = "set-logic=(set-logic LIA)
num-of-funcs-to-synth =1
starexec-valid=true
starexec-expected-result=correct" ] || fail "installed pelorin, track validation: $got"
got=$("$prefix/bin/pelorin" "$examples/max2.answer" "$examples/max2.sl")
[ "$got" = "adheres=true 
exprs-total-size=6
exprs-details=(max2 6) " ] || fail "installed pelorin, post-processing: $got"
[ -f __sygus_grmrchecker_output.smt ] || fail "installed pelorin wrote no query"
printf '(define-fun max2 ((x Int) (y Int)) Int (ite (< x y) y x))\n' >lt.answer
got=$("$prefix/bin/pelorin-explain" lt.answer "$examples/max2.sl")
[ "$got" = '{"function":"max2","nonterminal":"StartBool","path":[0],"subterm":"(< x y)"}' ] ||
    fail "installed pelorin-explain: $got"
"$prefix/bin/pelorin-v2" convert "$examples/max2.sl" max2.v2.sl && grep -q '^    ((Start Int) (StartBool Bool))$' max2.v2.sl ||
    fail "installed pelorin-v2 convert"
if [ "$with_batch" = 1 ]; then
    "$prefix/bin/pelorin-batch" --help >/dev/null || fail "installed pelorin-batch --help failed"
    # It runs the pelorin installed beside it, not one on PATH.
    PATH=/usr/bin:/bin "$prefix/bin/pelorin-batch" -q track --track CMPTRK_GENERAL --json batch.json "$examples/max2.sl" ||
        fail "installed pelorin-batch failed on max2.sl"
    grep -q '"verdict": "valid"' batch.json || fail "installed pelorin-batch: $(cat batch.json)"
fi

exit $failed
