#!/usr/bin/env bash
# The HTML report as a person sees it: headless Chromium loads the page (no network), takes a
# screenshot and dumps the document after the page's script ran; the checks read that document.
#   html_report.sh PELORIN_BATCH FIXTURES
set -euo pipefail
batch=$(realpath "$1")
fixtures=$(cd "$2" && pwd)
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
    echo "chromium is not installed: skipped"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A tree of our own beside the fixtures: a file name with markup in it must show as text.
mkdir -p tree answers
cp -r "$fixtures"/tree/. tree/
cp -r "$fixtures"/answers/. answers/
evil='evil<b>bold&amp;.sl'
cp tree/General_Track/max2g.sl "tree/General_Track/$evil"
cp answers/General_Track/max2g.sl.out "answers/General_Track/$evil.out"
"$batch" -q post --answer-dir answers --benchmark-dir tree --html report.html --json report.json || [ $? = 1 ]

fail=0
check() { # check DESCRIPTION COMMAND...
    if ! "${@:2}"; then
        echo "FAIL: $1"
        fail=1
    fi
}

# Nothing in the page may reach out: no source or link attributes, no address but the SVG namespace.
check "the page names no outside resource" \
    bash -c "! grep -Eo '(src|href)=|https?://[^\"]*' report.html | grep -v '^http://www.w3.org/2000/svg$'"

run_browser() { # run_browser URL-SUFFIX OUTPUT-ARGS...
    local sandbox=()
    [ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)
    timeout 90 "$browser" --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking \
        --disable-component-update --disable-sync "${sandbox[@]}" --user-data-dir="$work/profile-$RANDOM" \
        --window-size=1280,1000 "${@:2}" "file://$work/report.html$1" 2>/dev/null
}

run_browser "" --screenshot="$work/report.png" >/dev/null
check "a screenshot was taken" test -s report.png
check "the screenshot is a PNG of some substance" \
    bash -c "[ \"\$(head -c 8 report.png | od -An -tx1 | tr -d ' \n')\" = 89504e470d0a1a0a ] && [ \$(stat -c %s report.png) -gt 20000 ]"
[ -n "${PELORIN_KEEP_SCREENSHOT:-}" ] && cp report.png "$PELORIN_KEEP_SCREENSHOT"

run_browser "" --dump-dom >dom.html
check "the script ran to its end" grep -q 'data-ready="true"' dom.html
check "all six jobs are in the table" grep -q '>6 of 6 jobs shown<' dom.html
check "the table has six rows" test "$(grep -o '<tr data-index=' dom.html | wc -l)" = 6
bars=$(grep -o '<rect[^>]*class="bar"[^>]*>' dom.html || true)
check "the chart shows 2 adhering answers in the general track" \
    bash -c "grep 'data-group=\"CMPTRK_GENERAL\"' <<<'$bars' | grep 'data-verdict=\"adheres\"' | grep -q 'data-count=\"2\"'"
check "the chart shows the missing answer of the invariant track" \
    bash -c "grep 'data-group=\"CMPTRK_INV\"' <<<'$bars' | grep 'data-verdict=\"no-answer\"' | grep -q 'data-count=\"1\"'"
check "the legend counts the syntax error" grep -q 'syntax-error 1</span>' dom.html
# The three adhering answers all have size 6: one bin, from 4 to 7.
check "the size histogram has the three answers of size 6 in the bin 4-7" \
    bash -c "grep -o '<rect[^>]*class=\"bin\"[^>]*>' dom.html | grep 'data-bin=\"4-7\"' | grep -q 'data-count=\"3\"'"
check "the time histogram counts every job" \
    bash -c "[ \$(grep -o '<div id=\"time-chart\">.*</div>' dom.html | grep -o 'data-count=\"[0-9]*\"' | tr -dc '0-9\n' | awk '{ n += \$1 } END { print n }') = 6 ]"
check "markup in a file name shows as text" grep -q 'evil&lt;b&gt;bold&amp;amp;.sl' dom.html
check "markup in a file name adds no element" bash -c "! grep -q '<b>bold' dom.html"

run_browser "#verdict=no-answer" --dump-dom >filtered.html
check "filtering by verdict leaves the missing answer" grep -q '>1 of 6 jobs shown<' filtered.html
check "the row left is the missing answer" \
    bash -c "grep -o '<tr data-index=\"[0-9]*\" data-verdict=\"[a-z-]*\"' filtered.html | grep -q 'no-answer'"

run_browser "#filter=undeclared" --dump-dom >searched.html
check "searching for text finds its row" grep -q '>1 of 6 jobs shown<' searched.html

run_browser "#sort=benchmark&desc=1" --dump-dom >sorted.html
first=$(grep -o '<tr data-index="[0-9]*"' sorted.html | head -1)
check "sorting by benchmark, descending, puts Inv_Track/counter.sl (job 5) first" test "$first" = '<tr data-index="5"'
check "the sorted column says so" grep -q 'data-key="benchmark" aria-sort="descending"' sorted.html

if [ "$fail" = 0 ]; then
    echo "HTML report: all checks passed"
fi
exit "$fail"
