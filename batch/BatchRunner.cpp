/*
 * Runs a batch of jobs on a pool of threads that draw their indices from one shared counter, so a
 * long job ties up only its own worker. Each worker passes a job's record through the mode's
 * steps, in a fresh directory under one scratch root, and touches no other record. Once the
 * threads have joined, the records that ran are gathered in list order.
 */
#include "BatchRunner.h"

#include "Modes.h"
#include "Progress.h"
#include "Steps.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace PelorinBatch {

namespace {

/// The batch's own temporary directory, removed with everything in it on every path.
class ScratchRoot {
public:
    explicit ScratchRoot(const std::string& parent) {
        const char* tmp = std::getenv("TMPDIR");
        fs::path base = !parent.empty() ? fs::path(parent) : fs::path(tmp != nullptr && *tmp ? tmp : "/tmp");
        std::string pattern = (base / "pelorin-batch-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so the string holds the real name afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary directory in " + base.string());
        }
        Path = pattern;
    }
    ~ScratchRoot() {
        std::error_code ignored;
        // The overload with an error code reports file system failures without throwing, as a
        // destructor requires.
        fs::remove_all(Path, ignored);
    }
    ScratchRoot(const ScratchRoot&) = delete;
    ScratchRoot& operator=(const ScratchRoot&) = delete;

    fs::path Path;
};

void RunOne(const std::vector<Step>& steps, const BatchOptions& options, const std::string& pelorin,
            const fs::path& dir, JobRecord& record) {
    std::error_code error;
    fs::create_directory(dir, error);
    if (error) {
        record.Verdict = "error";
        record.Error = "cannot create " + dir.string() + ": " + error.message();
        return;
    }
    JobContext context{options, record, dir, pelorin};
    try {
        for (const Step& step : steps) {
            // A step that returns false ends the job without an error; the record keeps what the
            // steps put in it.
            if (!step(context)) {
                break;
            }
        }
    } catch (const std::exception& failure) {
        record.Verdict = "error";
        record.Error = failure.what();
    }
    fs::remove_all(dir, error);
}

} // namespace

unsigned WorkerCount(const BatchOptions& options, size_t jobs) {
    unsigned count = options.Jobs != 0 ? options.Jobs : std::max(1u, std::thread::hardware_concurrency());
    // Never more workers than jobs, but at least one: 8 workers asked for 3 jobs gives 3, and for
    // no jobs 1, which finds nothing to do.
    return static_cast<unsigned>(std::max<size_t>(1, std::min<size_t>(count, jobs)));
}

std::vector<JobRecord> RunJobs(const Mode& mode, const BatchOptions& options, const std::string& pelorin,
                               std::vector<JobRecord> jobs, Progress& progress) {
    ScratchRoot scratch(options.WorkDir);
    const std::vector<Step> steps = mode.MakeSteps(options);
    // Not vector<bool>: that packs flags into shared words, and workers setting neighbouring flags
    // would race.
    std::vector<char> ran(jobs.size(), 0);
    std::atomic<size_t> next{0};
    auto worker = [&]() {
        // An index drawn after a cancel is dropped with its flag still 0, which keeps that job out
        // of the result.
        for (size_t i = next++; i < jobs.size() && !CancelRequested(); i = next++) {
            // The directory is named by Index, so indices must be unique within the list.
            RunOne(steps, options, pelorin, scratch.Path / std::to_string(jobs[i].Index), jobs[i]);
            ran[i] = 1;
            progress.JobDone(!IsGood(mode, jobs[i].Verdict));
        }
    };
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < WorkerCount(options, jobs.size()); ++i) {
        workers.emplace_back(worker);
    }
    for (std::thread& each : workers) {
        each.join();
    }
    std::vector<JobRecord> done;
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (ran[i]) {
            done.push_back(std::move(jobs[i]));
        }
    }
    return done;
}

} // namespace PelorinBatch
