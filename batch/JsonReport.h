#pragma once

#include "Report.h"

#include <nlohmann/json.hpp>

#include <string>

namespace PelorinBatch {

nlohmann::ordered_json RecordToJson(const JobRecord& record);
/// Throws nlohmann::json::exception for a row that lacks a field of its own.
JobRecord RecordFromJson(const nlohmann::ordered_json& row);

nlohmann::ordered_json ReportToJson(const Report& report);
/// Writes the report; throws std::runtime_error when the file cannot be written.
void WriteJsonReport(const Report& report, const std::string& path);
/// Throws std::runtime_error for a file that is not a report of ours.
Report ReadJsonReport(const std::string& path);

} // namespace PelorinBatch
