/*
 * Runs the corpus benchmarks through ParseAndPrint inside the test process and feeds the printed
 * text back in. The fixture lists the files and provides a work directory, and PrintProblem turns
 * each run into a string that is empty on success. One test checks that printing a printed file
 * changes nothing, the other that compiled output passes the checks again. Both reuse the same
 * output files for every benchmark, so a failed first step has to end the loop.
 */
#include "ParseSupport.h"

#include "PelorinParserException.h"
#include "SygusParser.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace PelorinTest {
namespace {

using PelorinTest::ReadFile;

using namespace PelorinParser;
namespace fs = std::filesystem;

/// Why parsing, checking and printing the file failed; empty when it worked.
std::string PrintProblem(const fs::path& input, const fs::path& output, bool compile) {
    // The capture has to be ended on every path, so both kinds of failure are caught below and the
    // captured text is fetched after the try block.
    testing::internal::CaptureStderr();
    std::string problem;
    try {
        ParseAndPrint(input.c_str(), output.c_str(), compile);
    } catch (const ProcessExit& exit) {
        problem = "exit status " + std::to_string(exit.Status);
    } catch (const std::exception& error) {
        problem = error.what();
    }
    const std::string report = testing::internal::GetCapturedStderr();
    // Text on standard error makes the result non-empty even when nothing was thrown.
    return report.empty() ? problem : problem + ": " + report;
}

std::vector<fs::path> CorpusFiles() {
    std::vector<fs::path> files;
    const fs::path corpus = fs::path(PELORIN_SHARED_DIR) / "corpus";
    if (fs::is_directory(corpus)) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(corpus)) {
            if (entry.is_regular_file() && entry.path().extension() == ".sl") {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

class CorpusCheckTest : public FreshRegistryTest {
protected:
    void SetUp() override {
        FreshRegistryTest::SetUp();
        Files = CorpusFiles();
        if (Files.empty()) {
            // The skip leaves SetUp at once, but TearDown still runs, then with an empty Work.
            GTEST_SKIP() << PELORIN_SHARED_DIR << "/corpus is absent";
        }
        Work = fs::path(testing::TempDir()) / "pelorin_corpus_check";
        fs::create_directories(Work);
    }
    void TearDown() override {
        fs::remove_all(Work);
        FreshRegistryTest::TearDown();
    }

    std::vector<fs::path> Files;
    fs::path Work;
};

TEST_F(CorpusCheckTest, EveryBenchmarkChecksAndPrintsIdempotently) {
    const fs::path printed = Work / "printed.sl";
    const fs::path reprinted = Work / "reprinted.sl";
    for (const fs::path& file : Files) {
        const std::string problem = PrintProblem(file, printed, false);
        // Fatal, because the next step would otherwise read the printed.sl left by the previous
        // benchmark.
        ASSERT_EQ(problem, "") << file;
        ASSERT_EQ(PrintProblem(printed, reprinted, false), "") << file;
        // The first printing may differ from the benchmark in layout; only the second must equal
        // the first.
        EXPECT_EQ(ReadFile(printed), ReadFile(reprinted)) << file;
    }
}

TEST_F(CorpusCheckTest, CompiledBenchmarksCheckAgain) {
    // Post-processing reads the compiled benchmark back in, so it must pass the checks itself.
    const fs::path compiled = Work / "compiled.sl";
    const fs::path reprinted = Work / "reprinted.sl";
    for (const fs::path& file : Files) {
        ASSERT_EQ(PrintProblem(file, compiled, true), "") << file;
        EXPECT_EQ(PrintProblem(compiled, reprinted, false), "") << file;
    }
}

} // namespace
} // namespace PelorinTest
