/*
 * Compiles the invariant benchmarks of the shared corpus with the pelorin binary and has cvc4
 * parse each result. The test gathers and sorts the .sl files, then passes them one at a time to
 * CompileProblem, which starts both programs through Run and answers with the first thing that
 * went wrong. The compiled files share one temporary directory that lives as long as the test
 * body. Without the corpus or cvc4 the test is skipped.
 */
#include "ProcessRunner.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using PelorinTest::ReadFile;

/// Runs a program; returns its exit status (-1 when it did not exit) and puts its standard output
/// and error into output.
int Run(const std::vector<std::string>& argv, std::string* output) {
    PelorinBatch::ProcessRequest request;
    request.Argv = argv;
    request.TimeLimitSeconds = 120;
    const PelorinBatch::ProcessResult result = PelorinBatch::RunProcess(request);
    *output += result.Stdout + result.Stderr;
    // A failed start, a time-out and a signal all become -1, so callers need only compare with 0.
    return result.Started && !result.TimedOut && result.Signal == 0 ? result.ExitStatus : -1;
}

class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the X's in place, so the pattern must be a writable string. When it
        // fails, Path stays empty, which the test asserts against.
        std::string pattern = (fs::temp_directory_path() / "pelorin-cvc4-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            Path = pattern;
        }
    }
    ~TempDir() {
        // The overload with an error code reports a failed removal without throwing, as a
        // destructor must not throw.
        std::error_code ignored;
        if (!Path.empty()) {
            fs::remove_all(Path, ignored);
        }
    }
    // A copy would remove the same directory a second time, possibly while the other object still
    // uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    fs::path Path;
};

/// What is wrong with the compiled form of one benchmark; empty when cvc4 accepts it.
std::string CompileProblem(const fs::path& benchmark, const fs::path& work) {
    // For example, max.sl becomes max.core.sl. The caller lists a single directory without
    // descending, so no two benchmarks share a stem and overwrite each other.
    const fs::path compiled = work / (benchmark.stem().string() + ".core.sl");
    std::string output;
    const int status = Run({PELORIN_BINARY, benchmark.string(), compiled.string(), "true"}, &output);
    // A successful compilation is silent: text on either stream counts as a problem even with
    // status 0.
    if (status != 0 || !output.empty() || !fs::exists(compiled)) {
        return "pelorin (status " + std::to_string(status) + "): " + output;
    }
    // cvc4 also reads the invariant commands, so their absence is what shows the compilation.
    const std::string text = ReadFile(compiled);
    for (const char* command : {"(synth-inv ", "(declare-primed-var ", "(inv-constraint "}) {
        if (text.find(command) != std::string::npos) {
            return std::string("compiled form still holds ") + command;
        }
    }
    output.clear();
    if (Run({"cvc4", "--lang", "sygus1", "--parse-only", compiled.string()}, &output) != 0) {
        return "cvc4: " + output;
    }
    return "";
}

TEST(CompileCvc4Test, EveryInvariantBenchmarkCompilesToCoreThatCvc4Reads) {
    const fs::path corpus = fs::path(PELORIN_SHARED_DIR) / "corpus" / "Inv_Track";
    if (!fs::is_directory(corpus)) {
        GTEST_SKIP() << corpus << " is absent";
    }
    if (PelorinBatch::FindExecutable("cvc4").empty()) {
        GTEST_SKIP() << "cvc4 is not installed";
    }
    std::vector<fs::path> benchmarks;
    for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
        if (entry.is_regular_file() && entry.path().extension() == ".sl") {
            benchmarks.push_back(entry.path());
        }
    }
    std::sort(benchmarks.begin(), benchmarks.end());
    ASSERT_FALSE(benchmarks.empty());

    TempDir work;
    ASSERT_FALSE(work.Path.empty());
    size_t accepted = 0;
    for (const fs::path& benchmark : benchmarks) {
        const std::string problem = CompileProblem(benchmark, work.Path);
        // A non-fatal check, so one bad benchmark does not hide the others and the count printed
        // below covers them all.
        EXPECT_EQ(problem, "") << benchmark;
        accepted += problem.empty() ? 1 : 0;
    }
    std::cout << "cvc4 read the compiled form of " << accepted << " of " << benchmarks.size()
              << " invariant benchmarks\n";
}

} // namespace
