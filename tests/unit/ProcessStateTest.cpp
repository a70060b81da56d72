// Several modes run in one process, as tests and fuzzers run them.

#include "CompTrack.h"
#include "ParseSupport.h"
#include "ProcessState.h"
#include "TrackValidation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace PelorinParser;
using PelorinTest::TempFile;

const char* const kBitVectorBenchmark =
    "(set-logic BV)\n"
    "(synth-fun f ((x (BitVec 8))) (BitVec 8))\n"
    "(declare-var x (BitVec 8))\n"
    "(constraint (= (f x) (bvadd x #x01)))\n"
    "(check-synth)\n";

std::string TrackVerdict(const std::string& path) {
    testing::internal::CaptureStdout();
    ValidateTrack(path, CMPTRK_GENERAL);
    return testing::internal::GetCapturedStdout();
}

// The registry outlives a run by design, so without the reset the second run finds the
// bit-vector sort registered and its functions missing from the new table.
TEST(ProcessState, ResetLetsASecondRunSeeWhatAFreshProcessSees) {
    TempFile benchmark(kBitVectorBenchmark);
    ResetProcessState();
    const std::string first = TrackVerdict(benchmark.Path);
    EXPECT_NE(first.find("starexec-valid=true"), std::string::npos) << first;
    const std::string unreset = TrackVerdict(benchmark.Path);
    ResetProcessState();
    EXPECT_EQ(TrackVerdict(benchmark.Path), first);
    ResetProcessState();
    // Why the reset exists; if the registry stops outliving runs, this check goes.
    EXPECT_EQ(unreset.rfind("starexec-valid=false\nsyntax-error={Could not determine type of term: (bvadd", 0), 0u)
        << unreset;
}

} // namespace
