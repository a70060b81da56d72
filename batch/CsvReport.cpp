/*
 * Writes a report as CSV and reads it back, with one table of columns serving both directions. On
 * writing, each record goes through the table's getters, the cells for its output keys follow, and
 * every field is quoted on its own if it needs it. On reading, the text is split into rows, the
 * table's setters fill a record by position, and the remaining cells become its keys. What has no
 * column, such as RelativePath, does not survive the round trip.
 */
#include "CsvReport.h"

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

namespace PelorinBatch {

namespace {

/// A fixed column: its header and how a record reads and writes it.
struct Column {
    const char* Name;
    // Get and Set are plain function pointers, so the lambdas in the table must not capture
    // anything. Set may throw when the text does not convert.
    std::string (*Get)(const JobRecord&);
    void (*Set)(JobRecord&, const std::string&);
};

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        text += (i == 0 ? "" : "\n") + lines[i];
    }
    return text;
}

// Undoes JoinLines: an empty text gives no lines, and "a\n\nb" gives "a", "" and "b".
std::vector<std::string> SplitAtNewlines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// An empty cell counts as 0; text that does not start with a number, or one too large for long,
// makes stol throw.
long Number(const std::string& text) {
    return text.empty() ? 0 : std::stol(text);
}

// The order of the entries is the file layout. The reader goes by position and checks only the
// first header name and the number of columns, so moving or inserting an entry changes how
// existing reports are read. "index" has to stay first.
const Column kColumns[] = {
    {"index", [](const JobRecord& r) { return std::to_string(r.Index); },
     [](JobRecord& r, const std::string& v) { r.Index = std::stoul(v); }},
    {"mode", [](const JobRecord& r) { return r.Mode; }, [](JobRecord& r, const std::string& v) { r.Mode = v; }},
    {"benchmark", [](const JobRecord& r) { return r.Benchmark; },
     [](JobRecord& r, const std::string& v) { r.Benchmark = v; }},
    {"answer", [](const JobRecord& r) { return r.Answer; }, [](JobRecord& r, const std::string& v) { r.Answer = v; }},
    {"track", [](const JobRecord& r) { return r.Track; }, [](JobRecord& r, const std::string& v) { r.Track = v; }},
    {"directory", [](const JobRecord& r) { return r.Directory; },
     [](JobRecord& r, const std::string& v) { r.Directory = v; }},
    {"verdict", [](const JobRecord& r) { return r.Verdict; }, [](JobRecord& r, const std::string& v) { r.Verdict = v; }},
    {"exit_status", [](const JobRecord& r) { return std::to_string(r.ExitStatus); },
     [](JobRecord& r, const std::string& v) { r.ExitStatus = static_cast<int>(Number(v)); }},
    {"signal", [](const JobRecord& r) { return std::to_string(r.Signal); },
     [](JobRecord& r, const std::string& v) { r.Signal = static_cast<int>(Number(v)); }},
    {"timed_out", [](const JobRecord& r) { return std::string(r.TimedOut ? "true" : "false"); },
     [](JobRecord& r, const std::string& v) { r.TimedOut = v == "true"; }},
    {"wall_ms", [](const JobRecord& r) { return std::to_string(r.WallMs); },
     [](JobRecord& r, const std::string& v) { r.WallMs = Number(v); }},
    {"peak_kb", [](const JobRecord& r) { return std::to_string(r.PeakKb); },
     [](JobRecord& r, const std::string& v) { r.PeakKb = Number(v); }},
    {"error_text", [](const JobRecord& r) { return r.Error; }, [](JobRecord& r, const std::string& v) { r.Error = v; }},
    {"messages", [](const JobRecord& r) { return JoinLines(r.Messages); },
     [](JobRecord& r, const std::string& v) { r.Messages = SplitAtNewlines(v); }},
    {"verify", [](const JobRecord& r) { return r.Verify; }, [](JobRecord& r, const std::string& v) { r.Verify = v; }},
    {"verify_error", [](const JobRecord& r) { return r.VerifyError; },
     [](JobRecord& r, const std::string& v) { r.VerifyError = v; }},
    {"verify_ms", [](const JobRecord& r) { return std::to_string(r.VerifyMs); },
     [](JobRecord& r, const std::string& v) { r.VerifyMs = Number(v); }},
    {"explain", [](const JobRecord& r) { return r.Explain.empty() ? std::string() : r.Explain.dump(); },
     [](JobRecord& r, const std::string& v) {
         // The getter writes an empty array as an empty cell, so an empty cell must become an
         // array again and not go to parse, which would throw on it.
         r.Explain = v.empty() ? nlohmann::ordered_json::array() : nlohmann::ordered_json::parse(v);
     }},
};

void WriteRow(std::ostream& out, const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        out << (i == 0 ? "" : ",") << CsvField(fields[i]);
    }
    out << "\r\n";
}

} // namespace

std::string CsvField(const std::string& text) {
    // Spaces at either end also force quotes, so that a reader that trims bare fields keeps them.
    // The test for an empty text comes first because front() and back() need a character.
    if (text.find_first_of(",\"\r\n") == std::string::npos && (text.empty() || (text.front() != ' ' && text.back() != ' '))) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        // Inner quotes are doubled: say "hi" becomes "say ""hi""".
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    // quoted is true between an opening quote and its closing one. fieldStarted tells a last field
    // that is present but empty from no field at all, which matters only when the text ends
    // without a line break.
    bool quoted = false, fieldStarted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Looks one character ahead: two quotes in a row stand for one quote of content, while
            // a single one closes the field. Commas and line breaks in between are content.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
            fieldStarted = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
            // A comma promises another field, so "a," at the end of the text gives two fields, the
            // second empty.
            fieldStarted = true;
        } else if (c == '\n' || c == '\r') {
            // CRLF is taken as one line end; a lone CR or LF also ends the row.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted) {
        throw std::runtime_error("unterminated quoted field");
    }
    // Keeps a last row that has no line break. After a final line break all three conditions are
    // false, so no extra row appears.
    if (fieldStarted || !field.empty() || !row.empty()) {
        row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

void WriteCsvReport(const Report& report, const std::string& path) {
    // Binary mode keeps the CRLF line ends, and line breaks within quoted fields, as written.
    std::ofstream out(path, std::ios::binary);
    const std::vector<std::string> keys = KeyColumns(report.Jobs);
    std::vector<std::string> header;
    for (const Column& column : kColumns) {
        header.push_back(column.Name);
    }
    header.insert(header.end(), keys.begin(), keys.end());
    WriteRow(out, header);
    for (const JobRecord& record : report.Jobs) {
        std::vector<std::string> fields;
        for (const Column& column : kColumns) {
            fields.push_back(column.Get(record));
        }
        for (const std::string& key : keys) {
            // Several lines of one key share a cell, joined by newlines; a record without the key
            // gets an empty cell.
            fields.push_back(record.Value(key));
        }
        WriteRow(out, fields);
    }
    // A failed open also leaves the stream in a failed state, so this one check covers opening and
    // writing.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

Report ReadCsvReport(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Report report;
    try {
        const auto rows = ParseCsv(text);
        const size_t fixed = std::size(kColumns);
        // The size is tested before the first name is read, so an empty file or a short header is
        // rejected without reading past the end.
        if (rows.empty() || rows[0].size() < fixed || rows[0][0] != kColumns[0].Name) {
            throw std::runtime_error("not a pelorin-batch CSV report");
        }
        const std::vector<std::string>& header = rows[0];
        for (size_t r = 1; r < rows.size(); ++r) {
            if (rows[r].size() != header.size()) {
                // Row numbers count from the header as 0, so row 1 is the first job.
                throw std::runtime_error("row " + std::to_string(r) + " has " + std::to_string(rows[r].size()) +
                                         " fields, the header " + std::to_string(header.size()));
            }
            JobRecord record;
            for (size_t c = 0; c < fixed; ++c) {
                kColumns[c].Set(record, rows[r][c]);
            }
            // An empty cell is a key the job did not print.
            for (size_t c = fixed; c < header.size(); ++c) {
                if (!rows[r][c].empty()) {
                    // A cell that joined several lines comes back as one entry with newlines in
                    // it, for which Value returns the same text as before.
                    record.Keys.emplace_back(header[c], rows[r][c]);
                }
            }
            // Each row sets the mode, so the last one decides; a report with only a header leaves
            // Mode unset.
            report.Mode = record.Mode;
            report.Jobs.push_back(std::move(record));
        }
    } catch (const std::exception& error) {
        // Puts the path in front of whatever went wrong: a bad quote, a number that does not
        // convert or JSON that does not parse.
        throw std::runtime_error(path + ": " + error.what());
    }
    return report;
}

} // namespace PelorinBatch
