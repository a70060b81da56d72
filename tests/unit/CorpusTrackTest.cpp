// Every corpus benchmark validated by the pelorin binary for the track of its directory (and the
// general and linear-arithmetic benchmarks also for the PBE track, which exercises the example test
// on real constraints). The expected verdicts live in tests/fixtures/track_verdicts.tsv.

#include "ProcessRunner.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {


// One line of the fixture, whose three fields are separated by tabs. A benchmark may appear on
// several lines, once for each track it is run in.
struct Expectation {
    std::string Benchmark; ///< relative to the corpus directory
    std::string Track;
    std::string Verdict; ///< the output lines joined by " | ", then " | exit=N" unless 0
};

struct DirectoryTrack {
    const char* Prefix; ///< first path component, or its beginning
    const char* Track;
};

// None of these prefixes begins another, so the order of the entries does not matter. The last one
// covers every directory whose name starts with PBE_.
const DirectoryTrack kDirectoryTracks[] = {
    {"CLIA_Track", "CMPTRK_LIA"},
    {"General_Track", "CMPTRK_GENERAL"},
    {"Inv_Track", "CMPTRK_INV"},
    {"PBE_", "CMPTRK_PBE"},
};

// Matches only the first path component: General_Track/a/b.sl is cut to General_Track and gives
// CMPTRK_GENERAL. A directory that fits no entry gives an empty string, for which the coverage
// test then finds no expected verdict.
std::string TrackOfDirectory(const std::string& benchmark) {
    const std::string top = benchmark.substr(0, benchmark.find('/'));
    for (const DirectoryTrack& entry : kDirectoryTracks) {
        if (top.rfind(entry.Prefix, 0) == 0) {
            return entry.Track;
        }
    }
    return "";
}

std::vector<Expectation> ReadExpectations(const std::string& path) {
    std::ifstream in(path);
    std::vector<Expectation> expectations;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const size_t tab1 = line.find('\t');
        // If there is no first tab, npos + 1 wraps to 0 and this search finds nothing either, so
        // both results can be tested together.
        const size_t tab2 = line.find('\t', tab1 + 1);
        if (tab1 == std::string::npos || tab2 == std::string::npos) {
            // Records the failure and reads on, so that every malformed line is reported in one
            // run.
            ADD_FAILURE() << "malformed fixture line: " << line;
            continue;
        }
        // For a line of a.sl, T and ok, the tabs are at 4 and 6, which gives substr(0, 4),
        // substr(5, 1) and substr(7). Further tabs stay in the verdict.
        expectations.push_back({line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)});
    }
    return expectations;
}

/// Runs the binary in track mode and renders its standard output and status as a fixture verdict.
std::string RunVerdict(const std::string& benchmarkPath, const std::string& track) {
    PelorinBatch::ProcessRequest request;
    request.Argv = {PELORIN_BINARY, benchmarkPath, track};
    request.TimeLimitSeconds = 120;
    const PelorinBatch::ProcessResult result = PelorinBatch::RunProcess(request);
    if (!result.Started) {
        return "<could not run pelorin>";
    }
    const std::string& output = result.Stdout;

    std::string verdict;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // Output lines a and b with exit status 1 give "a | b | exit=1". Without output, the exit
        // part keeps its leading separator. Standard error is not part of the verdict.
        verdict += (verdict.empty() ? "" : " | ") + line;
    }
    // Follows the shell's convention for a process ended by a signal: signal 11 is shown as 139.
    const int exitCode = result.Signal != 0 ? 128 + result.Signal : result.ExitStatus;
    if (exitCode != 0) {
        verdict += " | exit=" + std::to_string(exitCode);
    }
    return verdict;
}

/// The verdicts of all expectations, computed a few processes at a time.
std::vector<std::string> RunAll(const std::string& corpus, const std::vector<Expectation>& expectations) {
    // Sized beforehand so that each call writes only its own element. The vector never grows
    // meanwhile, and the results keep the order of the expectations whichever process ends first.
    std::vector<std::string> verdicts(expectations.size());
    PelorinTest::ForEachIndex(
        expectations.size(),
        [&](size_t i) { verdicts[i] = RunVerdict(corpus + "/" + expectations[i].Benchmark, expectations[i].Track); },
        8);
    return verdicts;
}

std::set<std::string> CorpusBenchmarks(const std::string& corpus) {
    std::set<std::string> benchmarks;
    for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
        if (entry.is_regular_file() && entry.path().extension() == ".sl") {
            // Relative paths with forward slashes are the form that the fixture uses and that
            // TrackOfDirectory splits.
            benchmarks.insert(fs::relative(entry.path(), corpus).generic_string());
        }
    }
    return benchmarks;
}

class CorpusTrack : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(Corpus)) {
            GTEST_SKIP() << Corpus << " is absent";
        }
        Expectations = ReadExpectations(std::string(PELORIN_FIXTURES_DIR) + "/track_verdicts.tsv");
        // With an empty list, the comparison of verdicts would pass without having run anything.
        ASSERT_FALSE(Expectations.empty());
    }

    const std::string Corpus = std::string(PELORIN_SHARED_DIR) + "/corpus";
    std::vector<Expectation> Expectations;
};

// Compares corpus and fixture in both directions: each benchmark needs a line for the track of its
// directory, and each benchmark named in the fixture must exist.
TEST_F(CorpusTrack, EveryBenchmarkHasTheVerdictOfItsDirectoryTrack) {
    std::map<std::string, std::set<std::string>> tracksOf;
    for (const Expectation& e : Expectations) {
        tracksOf[e.Benchmark].insert(e.Track);
    }
    for (const std::string& benchmark : CorpusBenchmarks(Corpus)) {
        const std::string track = TrackOfDirectory(benchmark);
        // For a benchmark the fixture does not name, the index operator adds an empty set, so the
        // count is 0 and the check fails with its message.
        EXPECT_EQ(tracksOf[benchmark].count(track), 1u) << benchmark << " has no expected verdict for " << track;
        // Whatever is left after the loop is named in the fixture only.
        tracksOf.erase(benchmark);
    }
    for (const auto& stale : tracksOf) {
        ADD_FAILURE() << stale.first << " is expected but not in the corpus";
    }
}

TEST_F(CorpusTrack, VerdictsAreUnchanged) {
    const std::vector<std::string> verdicts = RunAll(Corpus, Expectations);
    size_t changed = 0;
    for (size_t i = 0; i < Expectations.size(); ++i) {
        const Expectation& e = Expectations[i];
        // The counter goes up only for a verdict that differs, and keeps counting once the reports
        // stop: with 25 differences, 20 are printed and the final check shows 25.
        if (verdicts[i] != e.Verdict && ++changed <= 20) {
            ADD_FAILURE() << e.Benchmark << " in " << e.Track << "\n  expected: " << e.Verdict
                          << "\n  actual:   " << verdicts[i];
        }
    }
    EXPECT_EQ(changed, 0u) << "verdicts changed (at most 20 shown)";
}

} // namespace
