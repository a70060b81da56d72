/*
 * Builds a single HTML page by filling the placeholders of a fixed template: the title as escaped
 * HTML, and the report as JSON inside a script element. Each record is flattened into a row object
 * whose member names the page's script looks up, so the two sides have to change together. In the
 * browser the script parses the JSON, counts verdicts per track, or per directory when no row has
 * a track, puts sizes and times into bins by powers of two, and draws the table again whenever the
 * filter or the sort order changes.
 */
#include "HtmlReport.h"

#include <fstream>
#include <stdexcept>

namespace PelorinBatch {

namespace {

using Json = nlohmann::ordered_json;

// The page draws itself from the rows embedded in it; nothing is fetched. Text from the rows only
// ever reaches the page through textContent, so a file name cannot add markup.
const char* const kPage = R"PAGE(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src data:">
<title>@TITLE@</title>
<style>
body { font: 14px/1.4 system-ui, sans-serif; margin: 1.5em; color: #222; }
h1 { font-size: 1.4em; margin: 0 0 .2em; }
h2 { font-size: 1.1em; margin: 1.2em 0 .4em; }
.charts { display: flex; flex-wrap: wrap; gap: 2em; }
.chart svg text { font-size: 11px; fill: #333; }
.legend span { display: inline-block; margin-right: 1em; }
.legend i { display: inline-block; width: .9em; height: .9em; margin-right: .3em; vertical-align: -1px; }
.controls { margin: .6em 0; display: flex; gap: 1em; align-items: center; }
table { border-collapse: collapse; width: 100%; }
th, td { border-bottom: 1px solid #ddd; padding: 3px 6px; text-align: left; vertical-align: top; }
th { background: #f3f3f3; cursor: pointer; user-select: none; white-space: nowrap; position: sticky; top: 0; }
th[aria-sort="ascending"]::after { content: " \25B2"; }
th[aria-sort="descending"]::after { content: " \25BC"; }
td.num { text-align: right; font-variant-numeric: tabular-nums; }
td.text { max-width: 26em; white-space: pre-wrap; word-break: break-word; font-family: monospace; font-size: 12px; }
.clip { max-height: 4.5em; overflow: auto; }
.verdict { padding: 0 .4em; border-radius: 3px; color: #fff; white-space: nowrap; }
.empty { color: #777; font-style: italic; }
</style>
</head>
<body>
<h1>@TITLE@</h1>
<p id="overview"></p>
<div class="charts">
  <div class="chart"><h2>Verdicts per <span id="group-name">track</span></h2><div id="verdict-chart"></div><div class="legend" id="legend"></div></div>
  <div class="chart"><h2>Answer sizes (bins from)</h2><div id="size-chart"></div></div>
  <div class="chart"><h2>Wall time per job (ms, bins from)</h2><div id="time-chart"></div></div>
</div>
<h2>Jobs</h2>
<div class="controls">
  <label>Filter <input id="filter" type="search" placeholder="text in any column"></label>
  <label>Verdict <select id="verdict-filter"><option value="">all</option></select></label>
  <span id="shown"></span>
</div>
<table id="jobs"><thead><tr id="header"></tr></thead><tbody id="rows"></tbody></table>
<script type="application/json" id="report-data">@DATA@</script>
<script>
"use strict";
const report = JSON.parse(document.getElementById("report-data").textContent);
const rows = report.rows;
const SVG = "http://www.w3.org/2000/svg";
const known = {valid: "#2e8b57", adheres: "#2e8b57", printed: "#2e8b57", invalid: "#e08a00",
  unsolved: "#8c8c8c", "violates-grammar": "#8e44ad", "check-error": "#c0504d", "syntax-error": "#b22222",
  "scanner-failure": "#7b241c", crash: "#5b0f0f", timeout: "#8b5a2b", "no-answer": "#b0b0b0",
  "missing-input": "#a0a0a0", "no-track": "#6b8e23", error: "#333333", "unexpected-output": "#1f618d"};
function color(verdict) {
  if (known[verdict]) return known[verdict];
  let h = 0;
  for (const c of verdict) h = (h * 31 + c.charCodeAt(0)) % 360;
  return "hsl(" + h + ",55%,45%)";
}
function el(tag, attrs, text) {
  const node = tag.startsWith("svg:") ? document.createElementNS(SVG, tag.slice(4)) : document.createElement(tag);
  for (const [k, v] of Object.entries(attrs || {})) node.setAttribute(k, v);
  if (text !== undefined) node.textContent = text;
  return node;
}
function countBy(list, key) {
  const m = new Map();
  for (const x of list) m.set(key(x), (m.get(key(x)) || 0) + 1);
  return m;
}
const verdicts = [...countBy(rows, r => r.verdict).keys()];
const good = new Set(report.good);
document.getElementById("overview").textContent = rows.length + " jobs (" + report.mode + " mode" +
  (report.shard ? ", shard " + report.shard : "") + "), " + rows.filter(r => good.has(r.verdict)).length +
  " " + report.good.join("/") + ", " + rows.filter(r => !good.has(r.verdict)).length + " others";

function verdictChart() {
  const byTrack = rows.some(r => r.track);
  document.getElementById("group-name").textContent = byTrack ? "track" : "directory";
  const groupOf = r => byTrack ? (r.track || "(none)") : r.directory;
  const groups = [...countBy(rows, groupOf).keys()].sort();
  const target = document.getElementById("verdict-chart");
  if (!groups.length) { target.appendChild(el("p", {class: "empty"}, "no jobs")); return; }
  const max = Math.max(...groups.map(g => rows.filter(r => groupOf(r) === g).length));
  const labelW = 170, barW = 320, rowH = 22;
  const svg = el("svg:svg", {width: labelW + barW + 50, height: groups.length * rowH + 4, id: "verdict-svg"});
  groups.forEach((g, i) => {
    const y = i * rowH + 2;
    svg.appendChild(el("svg:text", {x: 0, y: y + 15}, g));
    let x = labelW;
    const inGroup = rows.filter(r => groupOf(r) === g);
    for (const v of verdicts) {
      const n = inGroup.filter(r => r.verdict === v).length;
      if (!n) continue;
      const w = Math.max(1, n / max * barW);
      const bar = el("svg:rect", {x: x, y: y, width: w, height: rowH - 6, fill: color(v), class: "bar",
        "data-group": g, "data-verdict": v, "data-count": n});
      bar.appendChild(el("svg:title", {}, g + ": " + n + " " + v));
      svg.appendChild(bar);
      x += w;
    }
    svg.appendChild(el("svg:text", {x: x + 4, y: y + 15}, String(inGroup.length)));
  });
  target.appendChild(svg);
  const legend = document.getElementById("legend");
  for (const v of verdicts) {
    const item = el("span", {"data-verdict": v});
    item.appendChild(el("i", {style: "background:" + color(v)}));
    item.appendChild(document.createTextNode(v + " " + rows.filter(r => r.verdict === v).length));
    legend.appendChild(item);
  }
}

// Bins by powers of two: sizes and times spread over orders of magnitude.
function binOf(v) { return v <= 0 ? 0 : Math.floor(Math.log2(v)) + 1; }
function compact(n) {
  return n >= 1048576 ? n / 1048576 + "M" : n >= 1024 ? n / 1024 + "k" : String(n);
}
function binRange(b) {
  if (b === 0) return "0";
  const lo = 2 ** (b - 1), hi = 2 ** b - 1;
  return lo === hi ? String(lo) : lo + "-" + hi;
}
function binLabel(b) { return b === 0 ? "0" : compact(2 ** (b - 1)); }
function histogram(targetId, values, what) {
  const target = document.getElementById(targetId);
  if (!values.length) { target.appendChild(el("p", {class: "empty"}, "no " + what + " in this report")); return; }
  const bins = new Map();
  for (const v of values) bins.set(binOf(v), (bins.get(binOf(v)) || 0) + 1);
  const top = Math.max(...bins.keys());
  const counts = [];
  for (let b = 0; b <= top; b++) counts.push(bins.get(b) || 0);
  const max = Math.max(...counts), colW = 34, h = 150;
  const svg = el("svg:svg", {width: counts.length * colW + 10, height: h + 40});
  counts.forEach((n, b) => {
    const bh = n / max * h;
    const bar = el("svg:rect", {x: b * colW + 4, y: h - bh + 14, width: colW - 6, height: bh, fill: "#4a78b5",
      class: "bin", "data-bin": binRange(b), "data-count": n});
    bar.appendChild(el("svg:title", {}, binRange(b) + ": " + n));
    svg.appendChild(bar);
    svg.appendChild(el("svg:text", {x: b * colW + 4, y: h - bh + 10}, n ? String(n) : ""));
    svg.appendChild(el("svg:text", {x: b * colW + 4, y: h + 28}, binLabel(b)));
  });
  target.appendChild(svg);
}

const columns = [
  {key: "index", label: "#", num: true}, {key: "benchmark", label: "benchmark"},
  {key: "answer", label: "answer"}, {key: "track", label: "track"}, {key: "directory", label: "directory"},
  {key: "verdict", label: "verdict"}, {key: "size", label: "size", num: true},
  {key: "exit_status", label: "exit", num: true}, {key: "wall_ms", label: "ms", num: true},
  {key: "peak_kb", label: "peak KiB", num: true}, {key: "verify", label: "verify"},
  {key: "lines", label: "output", text: true}, {key: "error_text", label: "error", text: true},
].filter(c => c.key !== "answer" || rows.some(r => r.answer))
 .filter(c => c.key !== "verify" || rows.some(r => r.verify))
 .filter(c => c.key !== "size" || rows.some(r => r.size !== null));
let sortKey = "index", sortDesc = false;

function cell(r, c) {
  const v = r[c.key];
  return v === null || v === undefined ? "" : String(v);
}
function renderTable() {
  const text = document.getElementById("filter").value.toLowerCase();
  const verdict = document.getElementById("verdict-filter").value;
  const col = columns.find(c => c.key === sortKey) || columns[0];
  const shown = rows.filter(r => (!verdict || r.verdict === verdict) &&
    (!text || columns.some(c => cell(r, c).toLowerCase().includes(text))));
  shown.sort((a, b) => {
    let d;
    if (col.num) d = (a[col.key] ?? -Infinity) - (b[col.key] ?? -Infinity);
    else d = cell(a, col).localeCompare(cell(b, col));
    return (sortDesc ? -d : d) || a.index - b.index;
  });
  const body = document.getElementById("rows");
  body.replaceChildren();
  for (const r of shown) {
    const tr = el("tr", {"data-index": r.index, "data-verdict": r.verdict});
    for (const c of columns) {
      const td = el("td", {class: c.num ? "num" : c.text ? "text" : ""});
      if (c.key === "verdict") td.appendChild(el("span", {class: "verdict", style: "background:" + color(r.verdict)}, r.verdict));
      else if (c.text) td.appendChild(el("div", {class: "clip"}, cell(r, c)));
      else td.textContent = cell(r, c);
      tr.appendChild(td);
    }
    body.appendChild(tr);
  }
  document.getElementById("shown").textContent = shown.length + " of " + rows.length + " jobs shown";
  for (const th of document.querySelectorAll("#header th"))
    th.setAttribute("aria-sort", th.dataset.key === sortKey ? (sortDesc ? "descending" : "ascending") : "none");
}
function setupTable() {
  const header = document.getElementById("header");
  for (const c of columns) {
    const th = el("th", {"data-key": c.key}, c.label);
    th.addEventListener("click", () => {
      sortDesc = sortKey === c.key ? !sortDesc : false;
      sortKey = c.key;
      renderTable();
    });
    header.appendChild(th);
  }
  const select = document.getElementById("verdict-filter");
  for (const v of verdicts) select.appendChild(el("option", {value: v}, v));
  // The view can be named in the address, e.g. report.html#verdict=crash&sort=wall_ms&desc=1
  const params = new URLSearchParams(location.hash.slice(1));
  document.getElementById("filter").value = params.get("filter") || "";
  select.value = params.get("verdict") || "";
  if (params.get("sort") && columns.some(c => c.key === params.get("sort"))) sortKey = params.get("sort");
  sortDesc = params.get("desc") === "1";
  document.getElementById("filter").addEventListener("input", renderTable);
  select.addEventListener("change", renderTable);
  renderTable();
}

verdictChart();
histogram("size-chart", rows.filter(r => r.size !== null).map(r => r.size), "answer sizes");
histogram("time-chart", rows.map(r => r.wall_ms), "times");
setupTable();
document.body.setAttribute("data-ready", "true");
</script>
</body>
</html>
)PAGE";

// Makes text fit for element content and for attributes in double quotes. It is used for the
// title, which the template puts into both the title element and the heading. The data does not
// come through here: entities are not decoded inside a script element, so that text needs
// ScriptSafe instead.
std::string EscapeHtml(const std::string& text) {
    std::string escaped;
    // Goes over the input once and appends to a separate string, so the ampersand of an entity
    // just written is not escaped a second time.
    for (char c : text) {
        switch (c) {
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '&': escaped += "&amp;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

/// JSON inside a script element: no "<" may appear, or "</script>" in a file name would end it.
std::string ScriptSafe(const std::string& json) {
    std::string safe;
    for (char c : json) {
        safe += c == '<' ? std::string("\\u003c") : std::string(1, c);
    }
    return safe;
}

// Gives the answer size as a number, or null when the job has none. The page relies on null: it
// leaves such rows out of the size histogram, shows an empty cell, sorts them below every number,
// and drops the size column when no row has a size. A 0 here would be counted as a real size.
Json SizeOf(const JobRecord& record) {
    const std::string size = record.Value("exprs-total-size");
    // Value joins repeated keys with a newline, which is not in the allowed set, so a job that
    // printed several sizes gets null and not the first of them. An absent key comes back empty
    // and gets null as well.
    if (size.empty() || size.find_first_not_of("-0123456789") != std::string::npos) {
        return nullptr;
    }
    try {
        // The size must be a JSON number, since the page does arithmetic on it: 37 lands in bin
        // floor(log2(37)) + 1 = 6, which covers 32 to 63. Zero and negative sizes go to bin 0.
        return std::stol(size);
    } catch (const std::exception&) {
        // Reached for a text that passed the character test but is no number, such as a lone "-",
        // and for a value beyond the range of long. One odd size then costs that job its size, not
        // the whole report.
        return nullptr;
    }
}

// Flattens a record into what the page shows. The key=value lines and the messages become one text
// for the "output" column, with the keys first and the messages after them, whatever their order
// was in the job's output. A key exprs-total-size=37 and a message "done" give
// "exprs-total-size=37\ndone".
Json RowOf(const JobRecord& record) {
    std::string lines;
    for (const auto& [key, value] : record.Keys) {
        lines += key + "=" + value + "\n";
    }
    for (const std::string& message : record.Messages) {
        lines += message + "\n";
    }
    // Drops the newline after the last line, which would show as an empty line because the page's
    // cells preserve white space. The check is needed because pop_back on an empty string is
    // undefined.
    if (!lines.empty()) {
        lines.pop_back();
    }
    // The member names are the ones the page's script uses, in its column list and directly, as in
    // r.verdict or r.wall_ms. A renamed member would leave its column blank without an error. A
    // list of pairs that each start with a string makes a JSON object here, not an array. A new
    // table column needs an entry both here and in the script's list.
    return Json{{"index", record.Index},         {"benchmark", record.Benchmark},
                {"answer", record.Answer},       {"track", record.Track},
                {"directory", record.Directory}, {"verdict", record.Verdict},
                {"size", SizeOf(record)},        {"exit_status", record.ExitStatus},
                {"wall_ms", record.WallMs},      {"peak_kb", record.PeakKb},
                {"verify", record.Verify},       {"lines", lines},
                {"error_text", record.Error}};
}

// Replaces every occurrence of a placeholder in its own copy of the text. from must not be empty:
// find matches an empty string at every position, so the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the placeholder
    // is not expanded again. Replacing X by XX in aXb matches at 1, continues at 3 and ends with
    // aXXb.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

} // namespace

// Turns the records into rows, wraps them with the report's mode, shard and good verdicts, and
// puts the result into the template. The page counts a job as good when its verdict is in
// goodVerdicts, and also prints these names in its summary line. An empty shard is left out of
// that line.
std::string HtmlReportText(const Report& report, const std::vector<std::string>& goodVerdicts) {
    // Starts as an array, not as the default null: for a report without jobs the script still
    // reads rows.length and calls rows.some, which would fail on null and leave the page without
    // its "no jobs" text.
    Json rows = Json::array();
    for (const JobRecord& record : report.Jobs) {
        rows.push_back(RowOf(record));
    }
    // The four names are read by the script as report.mode, report.shard, report.good and
    // report.rows.
    Json data{{"mode", report.Mode}, {"shard", report.Shard}, {"good", goodVerdicts}, {"rows", rows}};
    // The mode can come from a report that was read back from a file, so the title is escaped like
    // any other text.
    const std::string title = "pelorin-batch report: " + report.Mode;
    // The data goes in last, so that nothing in it is taken for a placeholder.
    std::string page = Replace(kPage, "@TITLE@", EscapeHtml(title));
    // dump would throw on a string that is not valid UTF-8, which a file name or a program's
    // output may well be; the replace handler writes U+FFFD for the bad bytes instead. An indent
    // of -1 keeps the JSON on one line, and false leaves other characters as UTF-8, which matches
    // the charset the page declares. ScriptSafe has to run on the dumped text, because a backslash
    // put into the strings earlier would itself be escaped by dump.
    return Replace(page, "@DATA@", ScriptSafe(data.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

void WriteHtmlReport(const Report& report, const std::vector<std::string>& goodVerdicts, const std::string& path) {
    // Binary mode writes the page's bytes as they are, without translating line ends.
    std::ofstream out(path, std::ios::binary);
    out << HtmlReportText(report, goodVerdicts);
    // Flushing before the check brings out errors that would otherwise surface only when the
    // destructor closes the file, where they would be lost. A file that could not be opened is
    // caught here too, since the stream has been in a failed state from the start.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace PelorinBatch
