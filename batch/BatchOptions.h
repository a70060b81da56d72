#pragma once

#include <string>
#include <vector>

namespace PelorinBatch {

/// Every option of the command line; the mode table binds each mode's own options to its fields.
struct BatchOptions {
    std::string Mode;

    // Inputs.
    std::vector<std::string> Inputs; ///< files and directories (track, print)
    std::string ListFile;            ///< one path per line (track, print)
    std::string Track = "auto";      ///< track mode: a track name, or auto for the track named by the directory
    bool Compile = false;            ///< print mode
    std::string OutputDir;           ///< print mode: where the printed files are kept, mirroring the inputs
    std::string PairsFile;           ///< post mode: TSV of answer and benchmark paths
    std::string PairsBase;           ///< post mode: what the TSV's relative paths are relative to
    std::string AnswerDir;           ///< post mode: answers tree parallel to BenchmarkDir
    std::string BenchmarkDir;        ///< post mode
    std::string AnswerSuffix = ".out";
    std::string QueryDir;            ///< post mode: where the verification queries are kept
    std::string Answers = "v1";      ///< post mode: v2 answers are read with pelorin-v2 first
    bool Check = false;              ///< convert mode: cvc5 parses every converted file
    std::string V2Binary;            ///< pelorin-v2 to run (convert, post --answers v2)

    // Post-processing extras.
    bool Verify = false;
    std::string Verifier = "z3";
    double VerifyTimeout = 60;
    bool Explain = false;
    std::string ExplainBinary;

    // Running.
    std::string PelorinBinary;
    unsigned Jobs = 0; ///< 0: one per core
    double Timeout = 60;
    std::string Shard; ///< "K/N", empty for all jobs
    size_t ShardIndex = 0; ///< K-1
    size_t ShardCount = 1;
    std::string WorkDir; ///< where the jobs' temporary directories go; empty: TMPDIR or /tmp
    bool Quiet = false;
    std::string Progress = "auto"; ///< auto, bar, lines, none

    // Reports.
    std::string CsvFile;
    std::string JsonFile;
    std::string HtmlFile;
    std::vector<std::string> MergeInputs;
};

} // namespace PelorinBatch
