/*
 * Builds the steps that a job goes through: running pelorin, verifying the query it left,
 * explaining a grammar violation and keeping files. Each factory returns a closure that works on
 * one JobContext, and the steps pass results on through its Record and through files in its
 * WorkDir. The pelorin step therefore has to come first, as the later ones look at the verdict or
 * files it produced. Children are started through RequestFor, so a single cancel flag reaches them
 * all.
 */
#include "Steps.h"

#include "OutputLines.h"
#include "ProcessRunner.h"
#include "WorkFiles.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace PelorinBatch {

namespace {

/// Inputs are checked here so that a missing one is named as such rather than as pelorin reports it.
bool InputsExist(JobRecord& record) {
    // An empty Answer skips this check. The answer is tested before the benchmark, so "no-answer"
    // wins when both files are missing.
    if (!record.Answer.empty() && !fs::exists(record.Answer)) {
        record.Verdict = "no-answer";
        record.Error = "no answer file " + record.Answer;
        return false;
    }
    if (!fs::exists(record.Benchmark)) {
        record.Verdict = "missing-input";
        record.Error = "no benchmark file " + record.Benchmark;
        return false;
    }
    return true;
}

ProcessRequest RequestFor(std::vector<std::string> argv, const JobContext& context, double seconds) {
    ProcessRequest request;
    request.Argv = std::move(argv);
    request.Cwd = context.WorkDir.string();
    request.TimeLimitSeconds = seconds;
    // The flag is a function-level static, so the pointer stays valid however long the child runs.
    request.Cancel = &CancelRequested();
    return request;
}

// Splits on whitespace alone; quotes have no special meaning, so a single word cannot contain a
// space.
std::vector<std::string> SplitWords(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

/// The path with its root, "." and ".." left out: a kept file stays inside the folder it is kept in,
/// whatever path the list named its benchmark by.
std::string InsideRelative(const std::string& path) {
    fs::path inside;
    for (const fs::path& part : fs::path(path).relative_path()) {
        // Dots are dropped, not resolved: "/data/../a/b.sl" becomes "data/a/b.sl".
        if (part != "." && part != ".." && !part.empty()) {
            inside /= part;
        }
    }
    return inside.generic_string();
}

bool IsVerifierAnswer(const std::string& line) {
    return line == "sat" || line == "unsat" || line == "unknown" || line == "timeout";
}

} // namespace

// Resolves against this process's working directory, which is why paths go through here before
// being given to a child that runs in WorkDir. If that fails, the path comes back unchanged.
std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

std::atomic<bool>& CancelRequested() {
    static std::atomic<bool> requested{false};
    return requested;
}

std::string FirstLine(const std::string& text) {
    return Trimmed(text.substr(0, text.find('\n')));
}

// Leading blanks stay, so an indented "sat" does not count as a verifier answer.
std::string Trimmed(const std::string& text) {
    size_t end = text.find_last_not_of(" \t\r\n");
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// Sets a verdict only when it returns false. The order of the tests matters: a child killed at its
// time limit also has a signal, and one ended by a signal has ExitStatus -1, so testing the later
// conditions first would give the wrong verdict.
bool ProcessEndedNormally(JobRecord& record) {
    if (record.Verdict == "cancelled") {
        return false;
    }
    if (record.TimedOut) {
        record.Verdict = "timeout";
    } else if (record.Signal != 0) {
        record.Verdict = "crash";
    } else if (record.ExitStatus == 1) {
        record.Verdict = "syntax-error";
    } else if (record.ExitStatus == 2) {
        record.Verdict = "scanner-failure";
    } else if (record.ExitStatus != 0) {
        record.Verdict = "error";
    } else {
        return true;
    }
    return false;
}

// The returned step gives true only after classify has run; on every other path it has set a
// verdict itself or through a helper.
Step PelorinStep(ArgumentsFor arguments, Classifier classify) {
    return [arguments, classify](JobContext& context) {
        JobRecord& record = context.Record;
        if (!InputsExist(record)) {
            return false;
        }
        std::vector<std::string> argv{context.Pelorin};
        for (std::string& argument : arguments(context)) {
            argv.push_back(std::move(argument));
        }
        const ProcessResult process = RunProcess(RequestFor(argv, context, context.Options.Timeout));
        // Measurements and parsed output are stored before the outcome is judged, so a job that
        // timed out or crashed still keeps the keys and messages it managed to print.
        record.ExitStatus = process.ExitStatus;
        record.Signal = process.Signal;
        record.TimedOut = process.TimedOut;
        record.WallMs = process.WallMs;
        record.PeakKb = process.PeakKb;
        const OutputLines lines = ParseOutputLines(process.Stdout);
        record.Keys = lines.Keys;
        record.Messages = lines.Messages;
        record.Error = Trimmed(process.Stderr);
        if (!process.Started) {
            record.Verdict = "error";
            record.Error = process.StartError;
            return false;
        }
        // This comes before ProcessEndedNormally, which knows nothing of process.Cancelled and
        // would judge the killed child by its signal or exit status.
        if (process.Cancelled) {
            record.Verdict = "cancelled";
            return false;
        }
        if (!ProcessEndedNormally(record)) {
            if (record.Error.empty()) {
                record.Error = process.Describe();
            }
            return false;
        }
        classify(record, process);
        return true;
    };
}

std::vector<std::string> VerifierCommand(const std::string& verifier, const std::string& query, double seconds) {
    // Whole seconds are rounded up so the limit is not cut short: 2.5 gives -T:3 for z3 and
    // --tlimit=2500 for the others. Both values are at least 1, even for a limit of 0.
    const std::string wholeSeconds = std::to_string(std::max(1L, std::lround(std::ceil(seconds))));
    const std::string milliseconds = std::to_string(std::max(1L, std::lround(seconds * 1000)));
    if (verifier == "z3") {
        return {"z3", "-smt2", "-T:" + wholeSeconds, query};
    }
    if (verifier == "cvc4" || verifier == "cvc5") {
        return {verifier, "--lang=smt2", "--tlimit=" + milliseconds, query};
    }
    // Any other command runs without a shell: its words, with {} standing for the query (or it last).
    std::vector<std::string> argv = SplitWords(verifier);
    if (argv.empty()) {
        throw std::invalid_argument("empty verifier command");
    }
    if (argv[0].find('/') != std::string::npos) {
        // The verifier runs in the job's directory; a relative path means one from where we started.
        argv[0] = AbsolutePath(argv[0]);
    }
    bool placed = false;
    for (std::string& word : argv) {
        // Only a word that is exactly {} is replaced, and each such word is. Something like
        // "--in={}" stays as written, and the query is then appended.
        if (word == "{}") {
            word = query;
            placed = true;
        }
    }
    if (!placed) {
        argv.push_back(query);
    }
    return argv;
}

// Writes to *error only when it returns "error", so the pointer must be valid. A non-zero exit
// status alone does not void an answer that was printed.
std::string VerifierAnswer(const ProcessResult& process, std::string* error) {
    if (!process.Started) {
        *error = process.StartError;
        return "error";
    }
    if (process.TimedOut) {
        return "timeout";
    }
    std::string answer;
    // The last answer line wins if the verifier prints several.
    for (const std::string& line : SplitLines(process.Stdout)) {
        if (IsVerifierAnswer(Trimmed(line))) {
            answer = Trimmed(line);
        }
    }
    // An error after an answer (or a crash) makes the answer worthless.
    const bool failed = process.Signal != 0 || process.Stdout.find("(error") != std::string::npos;
    if (!answer.empty() && !failed) {
        return answer;
    }
    // The reason is the first line of standard error, else the first non-blank output line that is
    // not an answer, else how the process ended.
    std::string why = FirstLine(process.Stderr);
    for (const std::string& line : SplitLines(process.Stdout)) {
        if (why.empty() && !IsVerifierAnswer(Trimmed(line))) {
            why = Trimmed(line);
        }
    }
    *error = why.empty() ? process.Describe() : why;
    return "error";
}

Step VerifyStep() {
    return [](JobContext& context) {
        JobRecord& record = context.Record;
        const fs::path query = context.WorkDir / PelorinParser::kQueryFile;
        // Without a query there is nothing to verify; Verify is not set, and the job carries on.
        if (!fs::exists(query)) {
            return true;
        }
        // The margin added to this limit grows with it up to 5 seconds: 10 gives 12 in all, and 60
        // gives 65.
        const double seconds = context.Options.VerifyTimeout;
        // The verifier's own limit comes first, so it can say "timeout"/"unknown" itself; ours backs it.
        ProcessRequest request = RequestFor(VerifierCommand(context.Options.Verifier, query.string(), seconds), context,
                                   seconds + std::min(5.0, 1 + seconds / 10));
        const ProcessResult process = RunProcess(request);
        record.VerifyMs = process.WallMs;
        record.Verify = VerifierAnswer(process, &record.VerifyError);
        return true;
    };
}

Step ExplainStep() {
    return [](JobContext& context) {
        JobRecord& record = context.Record;
        if (record.Verdict != "violates-grammar") {
            return true;
        }
        ProcessRequest request = RequestFor({context.Options.ExplainBinary, AbsolutePath(record.Answer), AbsolutePath(record.Benchmark)},
                                   context, context.Options.Timeout);
        const ProcessResult process = RunProcess(request);
        for (const std::string& line : SplitLines(process.Stdout)) {
            // With exceptions turned off, a line that is not JSON yields a discarded value, and
            // its text is kept under "unparsed".
            auto parsed = nlohmann::ordered_json::parse(line, nullptr, false);
            record.Explain.push_back(parsed.is_discarded() ? nlohmann::ordered_json{{"unparsed", line}} : parsed);
        }
        // The failure is added after whatever lines did arrive, so partial explanations are kept.
        if (!process.Succeeded()) {
            record.Explain.push_back({{"error", Trimmed(process.Stderr).empty() ? process.Describe()
                                                                                 : FirstLine(process.Stderr)}});
        }
        return true;
    };
}

Step KeepFileStep(std::string fileName, std::string dir, std::string suffix) {
    return [fileName, dir, suffix](JobContext& context) {
        const fs::path from = context.WorkDir / fileName;
        // An empty dir turns the step off, and a file the job did not produce is no error.
        if (dir.empty() || !fs::exists(from)) {
            return true;
        }
        const fs::path to = fs::path(dir) / (InsideRelative(context.Record.RelativePath) + suffix);
        std::error_code error;
        // The result is not checked here: if the folder could not be made, the copy fails too and
        // sets error itself.
        fs::create_directories(to.parent_path(), error);
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
        if (error) {
            context.Record.Error = "cannot keep " + to.string() + ": " + error.message();
        }
        return true;
    };
}

} // namespace PelorinBatch
