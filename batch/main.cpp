// pelorin-batch: runs pelorin once per file over whole benchmark sets, in parallel, and reports.

#include "BatchOptions.h"
#include "BatchRunner.h"
#include "CsvReport.h"
#include "HtmlReport.h"
#include "JsonReport.h"
#include "Merge.h"
#include "Modes.h"
#include "ProcessRunner.h"
#include "Progress.h"
#include "Steps.h"
#include "Summary.h"

#include <CLI/CLI.hpp>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace PelorinBatch;

namespace {

/// Exit statuses: every job good, some job not, the batch could not run, interrupted.
enum ExitStatus { kAllGood = 0, kSomeFailed = 1, kSetupError = 2, kInterrupted = 130 };

// Does nothing but set the flag, since a signal handler may do very little; the child runs and the
// end of Run look at it later.
void OnInterrupt(int) {
    CancelRequested().store(true);
}

// The flags stay zero, so SA_RESTART is off and a blocking system call that a signal interrupts
// can return early with EINTR instead of resuming.
void CatchInterrupts() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

// Reads the link that Linux keeps to the running executable, so the result depends neither on
// argv[0] nor on the current directory. Empty when the link cannot be read.
std::string OwnDirectory() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? "" : self.parent_path().string();
}

std::string AbsoluteTool(const std::string& path) {
    // The jobs run in directories of their own, where a relative path would name nothing.
    return fs::absolute(path).lexically_normal().string();
}

/// The binary named by the option, else the one beside pelorin-batch, else the one on PATH.
std::string ResolveTool(const std::string& option, const std::string& name) {
    // A tool named by its option is used or the batch fails; there is no fallback to another
    // binary of the same kind.
    if (!option.empty()) {
        std::string found = FindExecutable(option);
        if (found.empty()) {
            throw std::runtime_error("cannot run " + option);
        }
        return AbsoluteTool(found);
    }
    const std::string beside = OwnDirectory() + "/" + name;
    if (!FindExecutable(beside).empty()) {
        return beside;
    }
    std::string found = FindExecutable(name);
    if (found.empty()) {
        throw std::runtime_error("no " + name + " beside pelorin-batch nor on PATH; name it with its option");
    }
    return AbsoluteTool(found);
}

// Turns K/N, counted from 1, into an index counted from 0: 2/4 gives ShardIndex 1 and ShardCount
// 4. An empty option leaves both as they were.
void ParseShard(BatchOptions& options) {
    if (options.Shard.empty()) {
        return;
    }
    size_t k = 0, n = 0;
    char slash = 0, rest = 0;
    // The fourth conversion is there to catch trailing text: 2/4 fills three fields and passes,
    // while 2/4x fills four and is refused. The test for n == 0 also keeps the modulo in Run from
    // dividing by zero.
    if (std::sscanf(options.Shard.c_str(), "%zu%c%zu%c", &k, &slash, &n, &rest) != 3 || slash != '/' || n == 0 ||
        k == 0 || k > n) {
        throw std::runtime_error("--shard wants K/N with 1 <= K <= N, not " + options.Shard);
    }
    options.ShardIndex = k - 1;
    options.ShardCount = n;
}

// The options are bound by reference and filled during parsing, so the BatchOptions object must
// outlive the app. The defaults shown in the help are the values it holds at this point.
void AddCommonOptions(CLI::App& app, BatchOptions& options) {
    app.add_option("-j,--jobs", options.Jobs, "jobs run at once (default: one per core)");
    app.add_option("--timeout", options.Timeout, "seconds per job before it is killed")->capture_default_str();
    app.add_option("--pelorin", options.PelorinBinary, "pelorin binary to run (default: beside pelorin-batch, then PATH)");
    app.add_option("--shard", options.Shard, "run only the K-th of every N jobs (K/N, from 1)");
    app.add_option("--work-dir", options.WorkDir, "where the jobs' temporary directories go (default: TMPDIR)");
    app.add_option("--progress", options.Progress, "auto, bar, lines or none")
        ->check(CLI::IsMember({"auto", "bar", "lines", "none"}))
        ->capture_default_str();
    app.add_flag("-q,--quiet", options.Quiet, "no progress and no summary");
    app.add_option("--csv", options.CsvFile, "write the CSV report here");
    app.add_option("--json", options.JsonFile, "write the JSON report here");
    app.add_option("--html", options.HtmlFile, "write the HTML report here");
    app.add_option("--merge", options.MergeInputs, "join the CSV or JSON reports of shards instead of running jobs");
}

void WriteReports(const Report& report, const BatchOptions& options) {
    if (!options.CsvFile.empty()) {
        WriteCsvReport(report, options.CsvFile);
    }
    if (!options.JsonFile.empty()) {
        WriteJsonReport(report, options.JsonFile);
    }
    if (!options.HtmlFile.empty()) {
        // The mode is looked up by the name in the report, because merged reports come with no
        // Mode object. An unknown name gives an empty list of good verdicts.
        const Mode* mode = FindMode(report.Mode);
        WriteHtmlReport(report, mode != nullptr ? mode->GoodVerdicts : std::vector<std::string>{}, options.HtmlFile);
    }
}

// One job without a good verdict is enough for a failure, and so is any job of an unknown mode. A
// report without jobs counts as all good.
int StatusOf(const Report& report) {
    const Mode* mode = FindMode(report.Mode);
    for (const JobRecord& job : report.Jobs) {
        if (mode == nullptr || !IsGood(*mode, job.Verdict)) {
            return kSomeFailed;
        }
    }
    return kAllGood;
}

// Joins shard reports without running a job. The joined report is written and summarised even when
// jobs are missing, but a gap makes the status 1 however good the jobs present are.
int Merge(const BatchOptions& options) {
    std::vector<Report> shards;
    for (const std::string& path : options.MergeInputs) {
        shards.push_back(ReadReport(path));
    }
    std::vector<size_t> missing;
    Report merged = MergeReports(shards, &missing);
    WriteReports(merged, options);
    if (!options.Quiet) {
        PrintSummary(merged, std::cout);
    }
    if (!missing.empty()) {
        std::cerr << "pelorin-batch: " << missing.size() << " of " << merged.Total
                  << " jobs are in none of the reports (the first is job " << missing.front() << ")\n";
        return kSomeFailed;
    }
    return StatusOf(merged);
}

// Settles the shard and every tool before collecting jobs, so a wrong option or an absent binary
// ends the batch before any job starts. The resolved paths are written back into options, where
// the steps read them.
int Run(const Mode& mode, BatchOptions& options) {
    ParseShard(options);
    const std::string pelorin = ResolveTool(options.PelorinBinary, "pelorin");
    if (options.Explain) {
        options.ExplainBinary = ResolveTool(options.ExplainBinary, "pelorin-explain");
    }
    if (UsesPelorinV2(mode, options)) {
        options.V2Binary = ResolveTool(options.V2Binary, "pelorin-v2");
    }
    if (options.Check && FindExecutable("cvc5").empty()) {
        throw std::runtime_error("convert --check runs cvc5, which is not on PATH");
    }
    if (options.Verify) {
        VerifierCommand(options.Verifier, "query", 1);
    }
    std::vector<JobRecord> all = mode.CollectJobs(options);
    // The total is taken before the shard is cut out, so each shard's report carries the size of
    // the whole set, against which a merge states how many jobs are missing.
    Report report{mode.Name, all.size(), options.Shard, {}};
    std::vector<JobRecord> mine;
    for (JobRecord& job : all) {
        // Deals the jobs out in turn: with --shard 2/3 the index is 1 and the count 3, so this run
        // takes jobs 1, 4, 7 and so on. Shards are disjoint and together complete only if all of
        // them collect the same jobs with the same indices.
        if (job.Index % options.ShardCount == options.ShardIndex) {
            mine.push_back(std::move(job));
        }
    }
    // Until here a signal ends the program at once; from here on it only sets the flag, so that
    // the reports of the finished jobs still get written.
    CatchInterrupts();
    {
        // The block ends the life of the progress display before the summary is printed. The job
        // count has to be read here, before mine is moved into RunJobs.
        Progress progress(options.Quiet ? ProgressStyle::None : ChooseProgressStyle(options.Progress, stderr), stderr,
                          mine.size());
        report.Jobs = RunJobs(mode, options, pelorin, std::move(mine), progress);
    }
    WriteReports(report, options);
    if (!options.Quiet) {
        PrintSummary(report, std::cout);
    }
    // Tested after the reports are out, and ahead of StatusOf, so an interrupted batch returns 130
    // even if every finished job was good.
    if (CancelRequested()) {
        std::cerr << "pelorin-batch: interrupted; the reports hold the " << report.Jobs.size() << " jobs done\n";
        return kInterrupted;
    }
    return StatusOf(report);
}

} // namespace

int main(int argc, char** argv) {
    BatchOptions options;
    CLI::App app{"pelorin-batch: runs pelorin on every file of a benchmark set, in parallel, and reports"};
    app.require_subcommand(0, 1);
    AddCommonOptions(app, options);
    for (const Mode& mode : Modes()) {
        CLI::App* command = app.add_subcommand(mode.Name, mode.Description);
        // Lets the common options, which belong to the main app, also be written after the mode's
        // name.
        command->fallthrough();
        mode.AddOptions(*command, options);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Asking for help arrives as a ParseError too; exit prints the text and returns 0 for it.
        // The library's other codes are folded into the one setup status.
        const int status = app.exit(error);
        return status == 0 ? kAllGood : kSetupError;
    }
    try {
        if (!options.MergeInputs.empty()) {
            if (!app.get_subcommands().empty()) {
                throw std::runtime_error("--merge joins reports; it takes no mode");
            }
            return Merge(options);
        }
        if (app.get_subcommands().empty()) {
            throw std::runtime_error("name a mode (track, print, post) or --merge; see --help");
        }
        // The dereference relies on FindMode knowing every name registered from Modes() above.
        return Run(*FindMode(app.get_subcommands().front()->get_name()), options);
    } catch (const std::exception& error) {
        std::cerr << "pelorin-batch: " << error.what() << "\n";
        return kSetupError;
    }
}
