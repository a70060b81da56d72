#!/usr/bin/env bash
# pelorin's link packs what every call runs (C library start-up, the C++ streams' set-up, main,
# exit) at the start of its code, in the order of scripts/link_order.txt; laid out by default,
# these lie across the whole of it, and a small call touches several times as many pages.
#   layout.sh PELORIN
set -u
bin=$1
text=$(readelf -SW "$bin" | sed -n 's/.*\] \.text  *PROGBITS  *\([0-9a-f]*\) [0-9a-f]* \([0-9a-f]*\) .*/\1 \2/p')
read -r start size <<<"$text"
start=$((16#$start)) size=$((16#$size))
# Twice what they take when packed; laid out by default, most of them lie over 1 MB in.
limit=$((384 * 1024))
if [ "$size" -le $((2 * limit)) ]; then
    echo "skipped: the code ($size bytes) is too small for its layout to matter"
    exit 77
fi
symbols=$(nm "$bin")
failed=0
for name in _start __libc_start_main __tunables_init _ZNSt8ios_base4InitC1Ev _ZNSt6locale5_ImplC1Em \
    main exit _IO_cleanup _exit; do
    addr=$(awk -v n="$name" '$3 == n { print $1; exit }' <<<"$symbols")
    if [ -z "$addr" ]; then
        echo "--- $name is not in $bin"
        failed=1
    elif [ $((16#$addr - start)) -ge $limit ]; then
        echo "--- $name lies $((16#$addr - start)) bytes into the code, not in its first $limit"
        failed=1
    fi
done
exit $failed
