#pragma once

#include "Modes.h"

#include <atomic>
#include <string>
#include <vector>

namespace PelorinBatch {

struct ProcessResult;

/// Turns true on an interrupt: running children are killed, no new job starts.
std::atomic<bool>& CancelRequested();

/// The arguments of pelorin after its own path, for one job.
using ArgumentsFor = std::vector<std::string> (*)(const JobContext& context);
/// Sets the verdict of a job whose process ended normally, from its output.
using Classifier = void (*)(JobRecord& record, const ProcessResult& process);

/// Runs pelorin (or the stand-in named for it) in the job's directory and records its lines.
/// Missing inputs become the verdicts "no-answer" (the answer) and "missing-input" (anything else).
Step PelorinStep(ArgumentsFor arguments, Classifier classify);

/// Runs the chosen verifier on the query an adhering answer left behind.
Step VerifyStep();

/// Runs pelorin-explain on an answer that does not keep to its grammar.
Step ExplainStep();

/// Copies a file the job left in its directory to dir/RelativePath + suffix.
Step KeepFileStep(std::string fileName, std::string dir, std::string suffix);

/// The verifier's command line for a query; throws std::invalid_argument for an empty COMMAND.
std::vector<std::string> VerifierCommand(const std::string& verifier, const std::string& query, double seconds);

/// "sat", "unsat", "unknown", "timeout" or "error" (with why in *error) from how the verifier ended.
std::string VerifierAnswer(const ProcessResult& process, std::string* error);

/// The path as the job's child sees it from its own directory.
std::string AbsolutePath(const std::string& path);

/// The first line of text, without trailing blanks: for error columns.
std::string FirstLine(const std::string& text);

/// The whole text without its trailing newlines and blanks.
std::string Trimmed(const std::string& text);

} // namespace PelorinBatch
