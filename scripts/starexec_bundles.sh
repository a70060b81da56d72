#!/usr/bin/env bash
# Builds the StarExec processors: one benchmark processor per track and one post-processor, each
# an archive with its process script at the top and the pelorin binary under bin/.
#   starexec_bundles.sh PELORIN OUTDIR
# The archives are reproducible: same binary, same bytes.
set -euo pipefail
pelorin=$1 out=$2
templates=$(cd "$(dirname "${BASH_SOURCE[0]}")/starexec" && pwd)
tracks=(CMPTRK_GENERAL CMPTRK_INV CMPTRK_LIA CMPTRK_PBE)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$out"

# bundle NAME: archives the staged directory NAME as OUT/NAME.tgz
bundle() {
    tar -C "$stage/$1" --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 -cf - process bin |
        gzip -n -9 >"$out/$1.tgz.tmp"
    mv "$out/$1.tgz.tmp" "$out/$1.tgz"
}

# stage_with_binary NAME: a staged directory NAME holding bin/pelorin, stripped (a third of its size
# is symbols, which nobody debugs on the cluster); process is written next.
stage_with_binary() {
    mkdir -p "$stage/$1/bin"
    install -s -m 755 "$pelorin" "$stage/$1/bin/pelorin"
}

for track in "${tracks[@]}"; do
    stage_with_binary "pelorin-$track"
    sed "s/@TRACK@/$track/g" "$templates/benchmark-process" >"$stage/pelorin-$track/process"
    chmod 755 "$stage/pelorin-$track/process"
    bundle "pelorin-$track"
done
stage_with_binary pelorin-post
install -m 755 "$templates/post-process" "$stage/pelorin-post/process"
bundle pelorin-post
