#!/usr/bin/env bash
# What pelorin's static link must hold beyond its code:
#  - the sorted table of frame descriptions (PT_GNU_EH_FRAME), by which exceptions find their
#    frames: the start-up's registration of them is skipped (src/FrameRegistry.cpp);
#  - where the link follows scripts/link_order.txt (ORDERED is 1): what every call runs (C library
#    start-up, the C++ streams' set-up, main, exit) packed at the start of the code. Laid out by
#    default, these lie across the whole of it, and a small call touches several times the pages.
#   layout.sh PELORIN ORDERED
set -u
bin=$1 ordered=$2
failed=0
if ! readelf -lW "$bin" | grep -q GNU_EH_FRAME; then
    echo "--- $bin has no table of frame descriptions (PT_GNU_EH_FRAME)"
    failed=1
fi
[ "$ordered" = 1 ] || exit $failed

text=$(readelf -SW "$bin" | sed -n 's/.*\] \.text  *PROGBITS  *\([0-9a-f]*\) [0-9a-f]* \([0-9a-f]*\) .*/\1 \2/p')
read -r start size <<<"$text"
start=$((16#$start)) size=$((16#$size))
# Twice what they take when packed; laid out by default, most of them lie over 1 MB in.
limit=$((384 * 1024))
if [ "$size" -le $((2 * limit)) ]; then
    echo "the code ($size bytes) is too small for its layout to matter"
    exit $failed
fi
symbols=$(nm "$bin")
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
