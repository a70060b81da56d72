#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace PelorinBatch {

/// What to run: one child process, its own process group, no shell in between.
struct ProcessRequest {
    /// argv[0] without a slash is looked up on PATH.
    std::vector<std::string> Argv;
    /// Working directory of the child; empty keeps ours.
    std::string Cwd;
    /// File to read standard input from; empty means /dev/null.
    std::string StdinPath;
    /// Seconds before the child's whole process group is killed; 0 means no limit.
    double TimeLimitSeconds = 0;
    /// Bytes kept of each of standard output and error; the rest is read and dropped.
    size_t OutputLimit = 64 << 20;
    /// When set and it turns true, the child's group is killed as at a time-out (an interrupted batch).
    const std::atomic<bool>* Cancel = nullptr;
};

/// How one child process ended.
struct ProcessResult {
    /// False when the child could not be started (StartError says why).
    bool Started = false;
    std::string StartError;
    /// Exit status when the child exited, else -1.
    int ExitStatus = -1;
    /// Signal that ended the child, else 0 (SIGKILL after a time-out).
    int Signal = 0;
    bool TimedOut = false;
    bool Cancelled = false;
    std::string Stdout;
    std::string Stderr;
    bool OutputTruncated = false;
    long WallMs = 0;
    /// Peak resident set of the child as wait4 reports it, in KiB.
    long PeakKb = 0;

    /// Started, exited on its own, status 0.
    bool Succeeded() const { return Started && !TimedOut && Signal == 0 && ExitStatus == 0; }
    /// "exit N", "signal NAME", "timeout" or "not started: why", for messages.
    std::string Describe() const;
};

/// Runs the child to its end or its time limit. Safe to call from several threads at once.
ProcessResult RunProcess(const ProcessRequest& request);

/// The path a command name resolves to on PATH (or itself when it holds a slash and exists); empty if none.
std::string FindExecutable(const std::string& name);

} // namespace PelorinBatch
