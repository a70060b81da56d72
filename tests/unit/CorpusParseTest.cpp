/*
 * Feeds every file of the corpus to the scanner and parser alone, without the later checks.
 * ParseProblem drives them through the globals yyin and TheProgram, which it sets up before each
 * file and clears afterwards, so that no file sees the state of the one before.
 */
#include "ASTCmd.h"
#include "Parser.h"
#include "PelorinParserException.h"
#include "Scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

using namespace PelorinParser;
namespace fs = std::filesystem;

namespace {

/// Why the file did not parse into a program with commands; empty when it did.
std::string ParseProblem(const fs::path& path) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return "cannot open";
    }
    yyin = file;
    ResetScanner();
    TheProgram.reset();
    std::string problem;
    testing::internal::CaptureStderr();
    try {
        yyparse();
        // A parse that ends quietly but yields nothing counts as a failure too.
        if (TheProgram == nullptr || TheProgram->Cmds.empty()) {
            problem = "no commands";
        }
    } catch (const ProcessExit& exit) {
        problem = "exit status " + std::to_string(exit.Status);
    } catch (const std::exception& error) {
        problem = std::string("exception: ") + error.what();
    }
    const std::string report = testing::internal::GetCapturedStderr();
    if (!report.empty()) {
        problem += ": " + report;
    }
    // Reached after a caught exception as well. Clearing yyin keeps the scanner from holding a
    // closed file.
    std::fclose(file);
    yyin = nullptr;
    TheProgram.reset();
    return problem;
}

TEST(CorpusParseTest, EveryBenchmarkParses) {
    const fs::path corpus = fs::path(PELORIN_SHARED_DIR) / "corpus";
    if (!fs::is_directory(corpus)) {
        GTEST_SKIP() << corpus << " is absent";
    }
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(corpus)) {
        // There is no filter on the extension here: every regular file below the corpus directory
        // has to parse.
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        const std::string problem = ParseProblem(file);
        EXPECT_EQ(problem, "") << file;
    }
}

} // namespace
