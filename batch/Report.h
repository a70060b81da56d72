#pragma once

#include "JobRecord.h"

#include <string>
#include <vector>

namespace PelorinBatch {

/// The rows of one run (or of one shard, or of merged shards).
struct Report {
    std::string Mode;
    /// Jobs in the whole list; a shard holds only some of them. 0 when unknown (read from CSV).
    size_t Total = 0;
    /// "K/N" for a shard, empty otherwise.
    std::string Shard;
    std::vector<JobRecord> Jobs;
};

/// The key columns of a report: pelorin's keys in the order it prints them, then others by name,
/// so that shards and whole runs agree on the columns.
std::vector<std::string> KeyColumns(const std::vector<JobRecord>& jobs);

} // namespace PelorinBatch
