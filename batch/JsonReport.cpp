/*
 * Converts a batch report to JSON and back, so that shards written by separate runs can be read
 * again and merged. Writing nests one object per job inside a report object; reading checks the
 * format mark first and then takes the same members out by name. The two directions must change
 * together, since a member that the reader asks for with at() fails the whole file when it is
 * absent.
 */
#include "JsonReport.h"

#include <fstream>
#include <stdexcept>

namespace PelorinBatch {

namespace {

using Json = nlohmann::ordered_json;

// Written into each report and compared as a whole on reading, so changing this text makes
// existing reports unreadable.
const char* const kFormat = "pelorin-batch report 1";

// Null marks a text that does not apply, such as the answer in track mode. TextOrEmpty reverses it
// on reading, so an empty string survives the round trip.
Json NullIfEmpty(const std::string& text) {
    return text.empty() ? Json(nullptr) : Json(text);
}

std::string TextOrEmpty(const Json& value) {
    return value.is_string() ? value.get<std::string>() : "";
}

} // namespace

Json RecordToJson(const JobRecord& record) {
    Json keys = Json::object();
    // Keys becomes a JSON object, so a key that occurs twice in the record ends up as one member,
    // with the value that record.Value gives for it. Starting from Json::object() writes {} rather
    // than null when there are no keys.
    for (const auto& entry : record.Keys) {
        keys[entry.first] = record.Value(entry.first);
    }
    return Json{
        {"index", record.Index},
        {"mode", record.Mode},
        {"benchmark", record.Benchmark},
        {"answer", NullIfEmpty(record.Answer)},
        {"track", NullIfEmpty(record.Track)},
        {"directory", record.Directory},
        {"verdict", record.Verdict},
        {"exit_status", record.ExitStatus},
        {"signal", record.Signal},
        {"timed_out", record.TimedOut},
        {"wall_ms", record.WallMs},
        {"peak_kb", record.PeakKb},
        {"keys", keys},
        {"messages", record.Messages},
        {"error_text", record.Error},
        {"verify", NullIfEmpty(record.Verify)},
        {"verify_error", record.VerifyError},
        {"verify_ms", record.VerifyMs},
        {"explain", record.Explain},
    };
}

// Fields are fetched with at(), which throws for an absent name, and get(), which throws for a
// wrong type. RelativePath is not part of a row, so a record read back does not carry it.
JobRecord RecordFromJson(const Json& row) {
    JobRecord record;
    record.Index = row.at("index").get<size_t>();
    record.Mode = row.at("mode").get<std::string>();
    record.Benchmark = row.at("benchmark").get<std::string>();
    record.Answer = TextOrEmpty(row.at("answer"));
    record.Track = TextOrEmpty(row.at("track"));
    record.Directory = row.at("directory").get<std::string>();
    record.Verdict = row.at("verdict").get<std::string>();
    record.ExitStatus = row.at("exit_status").get<int>();
    record.Signal = row.at("signal").get<int>();
    record.TimedOut = row.at("timed_out").get<bool>();
    record.WallMs = row.at("wall_ms").get<long>();
    record.PeakKb = row.at("peak_kb").get<long>();
    for (const auto& [key, value] : row.at("keys").items()) {
        record.Keys.emplace_back(key, value.get<std::string>());
    }
    record.Messages = row.at("messages").get<std::vector<std::string>>();
    record.Error = row.at("error_text").get<std::string>();
    record.Verify = TextOrEmpty(row.at("verify"));
    record.VerifyError = row.at("verify_error").get<std::string>();
    record.VerifyMs = row.at("verify_ms").get<long>();
    record.Explain = row.at("explain");
    return record;
}

Json ReportToJson(const Report& report) {
    Json jobs = Json::array();
    for (const JobRecord& record : report.Jobs) {
        jobs.push_back(RecordToJson(record));
    }
    Json json{{"format", kFormat}, {"mode", report.Mode}, {"total", report.Total}};
    // The member is left out for an unsharded run, and ReadJsonReport takes its absence as an
    // empty shard.
    if (!report.Shard.empty()) {
        json["shard"] = report.Shard;
    }
    json["jobs"] = jobs;
    return json;
}

void WriteJsonReport(const Report& report, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    // Invalid UTF-8 in a message is replaced rather than failing the whole report.
    out << ReportToJson(report).dump(1, '\t', false, Json::error_handler_t::replace) << "\n";
    // Opening is not checked separately: a stream that failed to open stays failed, so this one
    // test covers both opening and writing. The flush comes first because buffered data may fail
    // as late as this.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

Report ReadJsonReport(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    try {
        const Json json = Json::parse(in);
        // Tested before any other member, so another JSON object gets a plain message. That
        // runtime_error is not a JSON exception and passes the handler below unchanged.
        if (json.value("format", "") != kFormat) {
            throw std::runtime_error(path + " is not a pelorin-batch JSON report");
        }
        Report report;
        report.Mode = json.at("mode").get<std::string>();
        report.Total = json.at("total").get<size_t>();
        report.Shard = json.contains("shard") ? json.at("shard").get<std::string>() : "";
        for (const Json& row : json.at("jobs")) {
            report.Jobs.push_back(RecordFromJson(row));
        }
        return report;
    } catch (const nlohmann::json::exception& error) {
        // Syntax errors, absent members and wrong types all arrive here and become the one
        // exception type that callers are promised, with the path in front.
        throw std::runtime_error(path + ": " + error.what());
    }
}

} // namespace PelorinBatch
