#pragma once

#include "Report.h"

#include <string>
#include <vector>

namespace PelorinBatch {

/// RFC 4180: fields with a comma, a quote or a line break are quoted, quotes doubled, lines end in CRLF.
std::string CsvField(const std::string& text);
/// The records of a CSV text; throws std::runtime_error at an unterminated quote.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text);

/// One row per job: the fixed columns, then one column per key of pelorin's output.
void WriteCsvReport(const Report& report, const std::string& path);
/// Throws std::runtime_error for a file that is not a report of ours.
Report ReadCsvReport(const std::string& path);

} // namespace PelorinBatch
