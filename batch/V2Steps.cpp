/*
 * Builds the job steps that run pelorin-v2 and cvc5 as child processes and turn how they ended
 * into a verdict on the job's record. Each step is a lambda that returns false once it has settled
 * a verdict that stops the job, and true otherwise. The children share the job's work directory
 * and pass files on under fixed names, so the cvc5 step has to come after the convert step whose
 * output it parses.
 */
#include "V2Steps.h"

#include "ProcessRunner.h"
#include "Steps.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace PelorinBatch {

const char* const kConvertedFile = "converted.sl";
const char* const kV1AnswerFile = "answer.v1.sl";

namespace {

ProcessResult RunIn(const JobContext& context, std::vector<std::string> argv, double seconds) {
    ProcessRequest request;
    request.Argv = std::move(argv);
    request.Cwd = context.WorkDir.string();
    request.TimeLimitSeconds = seconds;
    request.Cancel = &CancelRequested();
    return RunProcess(request);
}

// Wall time adds up and peak memory keeps the larger value, so runs of 200 ms and 300 ms count as
// 500; exit status, signal and timeout are those of the latest run.
void RecordProcess(JobRecord& record, const ProcessResult& process) {
    record.ExitStatus = process.ExitStatus;
    record.Signal = process.Signal;
    record.TimedOut = process.TimedOut;
    record.WallMs += process.WallMs;
    record.PeakKb = std::max(record.PeakKb, process.PeakKb);
}

/// The verdict of a run that did not get to say anything itself; false when there is one.
bool EndedBadly(JobRecord& record, const ProcessResult& process) {
    // The order matters: a run stopped by cancelling or by the time limit may carry a signal too,
    // and would pass for a crash if the signal were tested first.
    if (!process.Started) {
        record.Verdict = "error";
        record.Error = process.StartError;
    } else if (process.Cancelled) {
        record.Verdict = "cancelled";
    } else if (process.TimedOut) {
        record.Verdict = "timeout";
    } else if (process.Signal != 0) {
        record.Verdict = "crash";
        record.Error = process.Describe();
    } else {
        return false;
    }
    return true;
}

/// pelorin-v2 says what went wrong on standard output as pelorin's parse mode does, and a
/// syntax error on standard error; it ends with 1 for both.
void ClassifyConvert(JobRecord& record, const ProcessResult& process) {
    const std::string message = Trimmed(process.Stdout);
    if (process.ExitStatus == 0) {
        record.Verdict = "converted";
    } else if (process.ExitStatus == 1 && message.find("has no SyGuS v2 form") != std::string::npos) {
        // Has to precede the check-error test, which takes any non-empty output with status 1 and
        // would swallow this case.
        record.Verdict = "no-v2-form";
    } else if (process.ExitStatus == 1 && !message.empty()) {
        record.Verdict = "check-error";
    } else if (process.ExitStatus == 1) {
        record.Verdict = "syntax-error";
    } else if (process.ExitStatus == 2) {
        record.Verdict = "scanner-failure";
    } else {
        record.Verdict = "error";
    }
    if (!message.empty()) {
        record.Messages.push_back(message);
    }
    // Standard error is consulted only when standard output is blank, as it is for a syntax error.
    if (record.Verdict != "converted") {
        record.Error = !message.empty() ? FirstLine(message) : FirstLine(process.Stderr);
    }
}

} // namespace

Step ConvertStep() {
    return [](JobContext& context) {
        JobRecord& record = context.Record;
        if (!fs::exists(record.Benchmark)) {
            record.Verdict = "missing-input";
            record.Error = "no benchmark file " + record.Benchmark;
            return false;
        }
        const ProcessResult process = RunIn(
            context, {context.Options.V2Binary, "convert", AbsolutePath(record.Benchmark), kConvertedFile},
            context.Options.Timeout);
        RecordProcess(record, process);
        if (EndedBadly(record, process)) {
            return false;
        }
        ClassifyConvert(record, process);
        return record.Verdict == "converted";
    };
}

Step Cvc5ParseStep() {
    return [](JobContext& context) {
        JobRecord& record = context.Record;
        const ProcessResult process =
            RunIn(context, {"cvc5", "--lang", "sygus2", "--parse-only", kConvertedFile}, context.Options.Timeout);
        // Adds only the time; exit status, signal and peak memory stay those of the conversion.
        record.WallMs += process.WallMs;
        // cvc5 prints nothing for a file it reads; anything else is its complaint.
        if (!process.Succeeded() || !Trimmed(process.Stdout + process.Stderr).empty()) {
            record.Verdict = "cvc5-rejects";
            const std::string said = Trimmed(process.Stdout + process.Stderr);
            // A run that failed without a word is described by how it ended.
            record.Error = said.empty() ? "cvc5: " + process.Describe() : "cvc5: " + FirstLine(said);
            return false;
        }
        return true;
    };
}

Step V2AnswerStep() {
    return [](JobContext& context) {
        JobRecord& record = context.Record;
        if (!fs::exists(record.Answer) || !fs::exists(record.Benchmark)) {
            return true; // the post step names what is missing
        }
        const ProcessResult process = RunIn(context,
                                            {context.Options.V2Binary, "answer", AbsolutePath(record.Answer),
                                             kV1AnswerFile, AbsolutePath(record.Benchmark)},
                                            context.Options.Timeout);
        RecordProcess(record, process);
        if (EndedBadly(record, process)) {
            return false;
        }
        // Unlike in the conversion, every non-zero status gets the same verdict; the error is the
        // first line of both streams joined, standard output first.
        if (process.ExitStatus != 0) {
            record.Verdict = "answer-error";
            const std::string said = Trimmed(process.Stdout + process.Stderr);
            record.Error = said.empty() ? "pelorin-v2: " + process.Describe() : FirstLine(said);
            return false;
        }
        return true;
    };
}

} // namespace PelorinBatch
