#pragma once

#include "Report.h"

#include <string>
#include <vector>

namespace PelorinBatch {

/// Reads a report by its extension (.json or .csv).
Report ReadReport(const std::string& path);

/// The rows of all shards in job order, as one run would have written them. Throws
/// std::runtime_error when the shards are of different modes or give one job twice; jobs missing
/// from a set of JSON shards are listed in *missing.
Report MergeReports(const std::vector<Report>& shards, std::vector<size_t>* missing);

} // namespace PelorinBatch
