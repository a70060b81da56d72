#pragma once

#include "BatchOptions.h"
#include "JobRecord.h"

#include <string>
#include <vector>

namespace PelorinBatch {

struct Mode;
class Progress;

/// Runs the jobs on a pool of workers, each job in a temporary directory of its own that is removed
/// after it. Jobs not started when an interrupt comes are left out; the rest come back in job order.
std::vector<JobRecord> RunJobs(const Mode& mode, const BatchOptions& options, const std::string& pelorin,
                               std::vector<JobRecord> jobs, Progress& progress);

/// The number of workers: the option, or one per core.
unsigned WorkerCount(const BatchOptions& options, size_t jobs);

} // namespace PelorinBatch
