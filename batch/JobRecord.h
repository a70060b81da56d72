#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace PelorinBatch {

/// One unit of work: one call of pelorin on one file or one answer/benchmark pair, and what came of it.
struct JobRecord {
    /// Position in the whole job list; shards keep it, so their rows merge back in order.
    size_t Index = 0;
    std::string Mode;
    std::string Benchmark;
    /// The solver's answer (post mode), else empty.
    std::string Answer;
    /// The track validated for (track mode), or the track named by the benchmark's directory.
    std::string Track;
    /// Where the benchmark sits, below the folder given on the command line: the summary groups by it.
    std::string Directory;
    /// The benchmark's path below the folder given, for mirrored output trees.
    std::string RelativePath;

    std::string Verdict;
    int ExitStatus = -1;
    int Signal = 0;
    bool TimedOut = false;
    long WallMs = 0;
    long PeakKb = 0;
    /// Every key=value line of pelorin's standard output, in order.
    std::vector<std::pair<std::string, std::string>> Keys;
    /// Lines of standard output that are not key=value lines (messages).
    std::vector<std::string> Messages;
    /// Why the job did not give a verdict of its own: standard error, a start failure, a missing file.
    std::string Error;

    /// "sat", "unsat", "unknown", "timeout" or "error"; empty when no query was verified.
    std::string Verify;
    std::string VerifyError;
    long VerifyMs = 0;
    /// One object per line of pelorin-explain, for answers that do not adhere.
    nlohmann::ordered_json Explain = nlohmann::ordered_json::array();

    /// The value of a key=value line, several lines of one key joined by newlines; empty if absent.
    std::string Value(const std::string& key) const;
    bool HasKey(const std::string& key) const;
};

} // namespace PelorinBatch
