/*
 * Defines the subcommands track, print, post and convert as rows of one table. Each row registers
 * its command-line options, collects a numbered job list from them and builds the steps that are
 * run in order for a job. The classify functions are handed to the pelorin step and turn the
 * tool's output, held in the record, into a verdict. IsGood then looks that verdict up in the
 * row's list, so the verdict texts here and in the table have to stay the same.
 */
#include "Modes.h"

#include "JobSource.h"
#include "ProcessRunner.h"
#include "Steps.h"
#include "V2Steps.h"
#include "WorkFiles.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <stdexcept>

namespace PelorinBatch {

namespace {

// PrintArguments passes this name to pelorin and PrintSteps gives it to the step that keeps the
// file, so both must use the same constant.
const char* const kPrintedFile = "printed.sl";

// Index is left for Numbered, and the track found from the folders is a default that a mode may
// replace.
JobRecord RecordFor(const SourceFile& file, const std::string& mode) {
    JobRecord record;
    record.Mode = mode;
    record.Benchmark = file.Path;
    record.RelativePath = file.Relative;
    record.Directory = file.Directory;
    record.Track = TrackForPath(file.Path);
    return record;
}

// The index is the position in the complete list. MergeReports takes equal indexes for the same
// job and gaps for missing ones, so numbering must happen before any part of the list is taken.
std::vector<JobRecord> Numbered(std::vector<JobRecord> records) {
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].Index = i;
    }
    return records;
}

// CLI11 keeps references to these fields and fills them when it parses, so options must outlive
// the command.
void AddFileInputs(CLI::App& command, BatchOptions& options) {
    command.add_option("inputs", options.Inputs, "benchmark files, and directories searched for .sl files");
    command.add_option("--list", options.ListFile, "file naming one benchmark per line");
}

// track: one validation per benchmark, for the track given or the one its folder names.

void AddTrackOptions(CLI::App& command, BatchOptions& options) {
    AddFileInputs(command, options);
    command.add_option("--track", options.Track, "CMPTRK_GENERAL, CMPTRK_INV, CMPTRK_LIA, CMPTRK_PBE, or auto")
        ->check([](const std::string& track) {
            // For a CLI11 check an empty string means accepted and any other text is the error
            // message. The comparison and IsTrackName are evaluated together before the "?".
            return track == "auto" || IsTrackName(track) ? std::string() : "unknown track " + track;
        })
        ->capture_default_str();
}

std::vector<JobRecord> CollectTrackJobs(const BatchOptions& options) {
    std::vector<JobRecord> records;
    for (const SourceFile& file : FindBenchmarks(options.Inputs, options.ListFile)) {
        records.push_back(RecordFor(file, "track"));
        // A named track overrides the folder's for each benchmark. With "auto" the folder's track
        // stays, which may be empty; NeedsTrack deals with that.
        if (options.Track != "auto") {
            records.back().Track = options.Track;
        }
    }
    return Numbered(std::move(records));
}

std::vector<std::string> TrackArguments(const JobContext& context) {
    return {AbsolutePath(context.Record.Benchmark), context.Record.Track};
}

// A syntax error is looked at first and outranks any validity value. Output with neither a syntax
// error nor a "true" or "false" is reported as unexpected instead of being counted as invalid.
void ClassifyTrack(JobRecord& record, const ProcessResult&) {
    if (record.HasKey("syntax-error")) {
        record.Verdict = "check-error";
    } else if (record.Value("starexec-valid") == "true") {
        record.Verdict = "valid";
    } else if (record.Value("starexec-valid") == "false") {
        record.Verdict = "invalid";
    } else {
        record.Verdict = "unexpected-output";
    }
}

/// A benchmark whose folder names no track cannot be validated: that is its row.
bool NeedsTrack(JobContext& context) {
    if (!context.Record.Track.empty()) {
        return true;
    }
    // Returning false skips the pelorin step, so the verdict and the message have to be complete
    // here.
    context.Record.Verdict = "no-track";
    context.Record.Error = "no folder of " + context.Record.Benchmark + " names a track; give --track";
    return false;
}

std::vector<Step> TrackSteps(const BatchOptions&) {
    // NeedsTrack must come first, since TrackArguments passes the record's track on without
    // looking at it.
    return {NeedsTrack, PelorinStep(TrackArguments, ClassifyTrack)};
}

// print: parse, check and print back, or compile.

void AddPrintOptions(CLI::App& command, BatchOptions& options) {
    AddFileInputs(command, options);
    command.add_flag("--compile", options.Compile, "compile to core SyGuS instead of printing as is");
    command.add_option("--output-dir", options.OutputDir, "keep the printed files here, mirroring the inputs");
}

/// One job per benchmark found among the inputs, all of one mode.
std::vector<JobRecord> BenchmarkJobs(const BatchOptions& options, const char* mode) {
    std::vector<JobRecord> records;
    for (const SourceFile& file : FindBenchmarks(options.Inputs, options.ListFile)) {
        records.push_back(RecordFor(file, mode));
    }
    return Numbered(std::move(records));
}

std::vector<JobRecord> CollectPrintJobs(const BatchOptions& options) { return BenchmarkJobs(options, "print"); }

std::vector<std::string> PrintArguments(const JobContext& context) {
    // The tool takes the compile choice as a word in third place, so the flag is spelled out
    // instead of being left off when unset.
    return {AbsolutePath(context.Record.Benchmark), kPrintedFile, context.Options.Compile ? "true" : "false"};
}

void ClassifyPrint(JobRecord& record, const ProcessResult&) {
    // Parse mode prints nothing but its error message; the key=value reading does not apply.
    std::vector<std::string> messages = record.Messages;
    // Pairs are joined into text again: key "expected x" with value "1" returns to "expected x=1".
    // They follow the plain messages, so the order may differ from that of the output.
    for (const auto& [key, value] : record.Keys) {
        messages.push_back(key + "=" + value);
    }
    record.Keys.clear();
    record.Messages = messages;
    // Success is recognised by silence: a single message of any kind makes the job a check-error.
    record.Verdict = messages.empty() ? "printed" : "check-error";
    // An error text set earlier is kept; otherwise the first message stands in for it.
    if (!messages.empty() && record.Error.empty()) {
        record.Error = messages.front();
    }
}

std::vector<Step> PrintSteps(const BatchOptions& options) {
    return {PelorinStep(PrintArguments, ClassifyPrint), KeepFileStep(kPrintedFile, options.OutputDir, "")};
}

// post: an answer against its benchmark; then optionally verify the query or explain a violation.

void AddPostOptions(CLI::App& command, BatchOptions& options) {
    command.add_option("--pairs", options.PairsFile, "TSV file: answer path, a tab, benchmark path");
    command.add_option("--base", options.PairsBase, "folder the TSV's relative paths start from (default: its own)");
    command.add_option("--answer-dir", options.AnswerDir, "tree of answers parallel to --benchmark-dir");
    command.add_option("--benchmark-dir", options.BenchmarkDir, "tree of benchmarks");
    // capture_default_str shows the value that the field holds at this moment in the help text, so
    // defaults must be set in options before the command is built.
    command.add_option("--answer-suffix", options.AnswerSuffix, "appended to a benchmark's path to name its answer")
        ->capture_default_str();
    command.add_option("--query-dir", options.QueryDir, "keep the verification queries here");
    command.add_flag("--verify", options.Verify, "run a verifier on every query written");
    command.add_option("--verifier", options.Verifier, "z3, cvc4, cvc5, or a command (the query replaces {})")
        ->capture_default_str();
    command.add_option("--verify-timeout", options.VerifyTimeout, "seconds per verifier run")->capture_default_str();
    command.add_flag("--explain", options.Explain, "explain every answer outside its grammar with pelorin-explain");
    command.add_option("--explain-binary", options.ExplainBinary, "pelorin-explain to run");
    command.add_option("--answers", options.Answers, "v1, or v2: answers of a SyGuS v2 solver, read with pelorin-v2")
        ->check(CLI::IsMember({"v1", "v2"}))
        ->capture_default_str();
    command.add_option("--pelorin-v2", options.V2Binary, "pelorin-v2 to run (default: beside pelorin-batch, then PATH)");
}

std::vector<JobRecord> CollectPostJobs(const BatchOptions& options) {
    const bool fromPairs = !options.PairsFile.empty();
    const bool fromTrees = !options.AnswerDir.empty() || !options.BenchmarkDir.empty();
    // Equal flags mean that both sources or neither were given, and both cases are refused. The
    // second part catches a tree source with just one of its two folders, which would otherwise
    // pass as fromTrees.
    if (fromPairs == fromTrees || (fromTrees && (options.AnswerDir.empty() || options.BenchmarkDir.empty()))) {
        throw std::runtime_error("post needs either --pairs FILE or both --answer-dir and --benchmark-dir");
    }
    std::vector<SourcePair> pairs = fromPairs ? ReadPairs(options.PairsFile, options.PairsBase)
                                              : PairTrees(options.AnswerDir, options.BenchmarkDir, options.AnswerSuffix);
    std::vector<JobRecord> records;
    for (const SourcePair& pair : pairs) {
        // The record describes the benchmark, so track and directory come from its path and not
        // from the answer's.
        records.push_back(RecordFor(pair.Benchmark, "post"));
        records.back().Answer = pair.Answer;
    }
    return Numbered(std::move(records));
}

// With v2 answers pelorin reads the v1 file in the job's work directory, not the answer the user
// named. The record still holds the original answer path.
std::vector<std::string> PostArguments(const JobContext& context) {
    const std::string answer = context.Options.Answers == "v2" ? (context.WorkDir / kV1AnswerFile).string()
                                                               : AbsolutePath(context.Record.Answer);
    return {answer, AbsolutePath(context.Record.Benchmark)};
}

// Any plain message or syntax error outranks the result keys. "adheres" is compared with a
// trailing blank because values are kept untrimmed by ParseOutputLines; "true" without the blank
// would fall through to the starexec-result tests.
void ClassifyPost(JobRecord& record, const ProcessResult&) {
    const std::string result = record.Value("starexec-result");
    if (record.HasKey("syntax-error") || !record.Messages.empty()) {
        record.Verdict = "check-error";
        // The syntax error is preferred as the text. Without one, this branch was entered because
        // Messages is not empty, so front() is valid.
        if (record.Error.empty()) {
            record.Error = record.HasKey("syntax-error") ? record.Value("syntax-error") : record.Messages.front();
        }
    } else if (record.Value("adheres") == "true ") {
        record.Verdict = "adheres";
    } else if (result == "violates_grammar") {
        record.Verdict = "violates-grammar";
    } else if (result == "unsolved") {
        record.Verdict = "unsolved";
    } else {
        record.Verdict = "unexpected-output";
    }
}

// Steps run in the order added, and one that returns false ends the job. The v2 step has to
// precede pelorin, which reads the v1 answer file, and the verifier and explain steps follow the
// run whose result they depend on.
std::vector<Step> PostSteps(const BatchOptions& options) {
    std::vector<Step> steps;
    if (options.Answers == "v2") {
        steps.push_back(V2AnswerStep());
    }
    steps.push_back(PelorinStep(PostArguments, ClassifyPost));
    steps.push_back(KeepFileStep(PelorinParser::kQueryFile, options.QueryDir, ".smt"));
    if (options.Verify) {
        steps.push_back(VerifyStep());
    }
    if (options.Explain) {
        steps.push_back(ExplainStep());
    }
    return steps;
}

// convert: every benchmark to SyGuS v2 with pelorin-v2, into a mirrored tree.

void AddConvertOptions(CLI::App& command, BatchOptions& options) {
    AddFileInputs(command, options);
    command.add_option("--output-dir", options.OutputDir, "write the converted files here, mirroring the inputs")
        ->required();
    command.add_flag("--check", options.Check, "let cvc5 parse every converted file");
    command.add_option("--pelorin-v2", options.V2Binary, "pelorin-v2 to run (default: beside pelorin-batch, then PATH)");
}

std::vector<JobRecord> CollectConvertJobs(const BatchOptions& options) { return BenchmarkJobs(options, "convert"); }

std::vector<Step> ConvertSteps(const BatchOptions& options) {
    std::vector<Step> steps{ConvertStep()};
    // The check stands before the keep step, so a job that the check ends by returning false does
    // not reach the copy into the output tree.
    if (options.Check) {
        steps.push_back(Cvc5ParseStep());
    }
    steps.push_back(KeepFileStep(kConvertedFile, options.OutputDir, ""));
    return steps;
}

} // namespace

bool UsesPelorinV2(const Mode& mode, const BatchOptions& options) {
    // Name is a C string, so it is wrapped in std::string to compare the text and not the
    // pointers.
    return std::string(mode.Name) == "convert" || (std::string(mode.Name) == "post" && options.Answers == "v2");
}

const std::vector<Mode>& Modes() {
    // Built once on the first call and never changed, so the pointers returned by FindMode stay
    // valid until the program exits. The last member of a row lists the verdicts that count as
    // success.
    static const std::vector<Mode> modes{
        {"track", "validate every benchmark for a competition track", AddTrackOptions, CollectTrackJobs, TrackSteps,
         {"valid"}},
        {"print", "parse, check and print every benchmark, or compile it", AddPrintOptions, CollectPrintJobs,
         PrintSteps, {"printed"}},
        {"post", "post-process answers against their benchmarks", AddPostOptions, CollectPostJobs, PostSteps,
         {"adheres"}},
        {"convert", "convert every benchmark to SyGuS v2 into a mirrored tree", AddConvertOptions, CollectConvertJobs,
         ConvertSteps, {"converted"}},
    };
    return modes;
}

const Mode* FindMode(const std::string& name) {
    for (const Mode& mode : Modes()) {
        if (name == mode.Name) {
            return &mode;
        }
    }
    return nullptr;
}

// The comparison is exact. A verdict that is renamed in a classify function but not in the table
// turns successful jobs into failures.
bool IsGood(const Mode& mode, const std::string& verdict) {
    return std::find(mode.GoodVerdicts.begin(), mode.GoodVerdicts.end(), verdict) != mode.GoodVerdicts.end();
}

} // namespace PelorinBatch
