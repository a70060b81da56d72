#pragma once

#include "Report.h"

#include <string>
#include <vector>

namespace PelorinBatch {

/// One page that needs nothing from the network: the counts per track and verdict as a chart, the
/// answer sizes and wall times as histograms, and the rows as a table to sort and filter.
/// goodVerdicts: the verdicts of the report's mode that are not failures.
std::string HtmlReportText(const Report& report, const std::vector<std::string>& goodVerdicts);
void WriteHtmlReport(const Report& report, const std::vector<std::string>& goodVerdicts, const std::string& path);

} // namespace PelorinBatch
