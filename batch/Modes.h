#pragma once

#include "BatchOptions.h"
#include "JobRecord.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace PelorinBatch {

/// What a step of a job sees: the options, the job's record to fill in, and its private directory.
struct JobContext {
    const BatchOptions& Options;
    JobRecord& Record;
    std::filesystem::path WorkDir;
    /// The pelorin (or other tool) binary resolved once for the whole batch.
    const std::string& Pelorin;
};

/// One piece of a job, run in order; returns false when the later steps have nothing to work on.
using Step = std::function<bool(JobContext&)>;

/// One row of the mode table: a subcommand with its options, its jobs and the steps of each job.
struct Mode {
    const char* Name;
    const char* Description;
    void (*AddOptions)(CLI::App& command, BatchOptions& options);
    /// The whole job list, in a fixed order (shards on other machines must agree on it).
    std::vector<JobRecord> (*CollectJobs)(const BatchOptions& options);
    std::vector<Step> (*MakeSteps)(const BatchOptions& options);
    /// Verdicts that are not failures (for the progress display and the exit status).
    std::vector<std::string> GoodVerdicts;
};

const std::vector<Mode>& Modes();
/// Whether the jobs run pelorin-v2 (convert, and post with v2 answers).
bool UsesPelorinV2(const Mode& mode, const BatchOptions& options);
const Mode* FindMode(const std::string& name);
bool IsGood(const Mode& mode, const std::string& verdict);

/// Sets the verdict from how the process ended when it did not end normally; returns false then.
bool ProcessEndedNormally(JobRecord& record);

} // namespace PelorinBatch
