// post --verify with each verifier: real cvc4 answers from the shared data hold (sat), an answer of
// our own that keeps to the grammar but is wrong does not (unsat).

#include "BatchHarness.h"

using namespace BatchTesting;

namespace {

/// Real answers whose queries every verifier here reads and decides within a second, from every track.
const char* const kRealPairs[] = {
    "solutions/CLIA_Track/fg_VC22_a.sl.out\tcorpus/CLIA_Track/fg_VC22_a.sl",
    // Its query holds negative literals, which strict SMT-LIB readers (cvc4, cvc5) want as (- 1).
    "solutions/CLIA_Track/fg_array_search_10.sl.out\tcorpus/CLIA_Track/fg_array_search_10.sl",
    "solutions/General_Track/CrCi/CrCy_1-P5-D5-sIn1.sl.out\tcorpus/General_Track/CrCi/CrCy_1-P5-D5-sIn1.sl",
    "solutions/General_Track/array_search_2.sl.out\tcorpus/General_Track/array_search_2.sl",
    "solutions/Inv_Track/cegar1-new.sl.out\tcorpus/Inv_Track/cegar1-new.sl",
    "solutions/PBE_BV_Track/100_10.sl.out\tcorpus/PBE_BV_Track/100_10.sl",
    "solutions/PBE_Strings_Track/bikes-long-repeat.sl.out\tcorpus/PBE_Strings_Track/bikes-long-repeat.sl",
};

// Three answers to one benchmark, one tab-separated pair a line. The order is right, wrong,
// outside the grammar, and the tests address the jobs by that position.
std::string FixturePairs() {
    const std::string benchmark = kFixtures + "/tree/General_Track/max2g.sl";
    return kFixtures + "/verify/right.out\t" + benchmark + "\n" + kFixtures + "/verify/wrong.out\t" + benchmark +
           "\n" + kFixtures + "/verify/outside.out\t" + benchmark + "\n";
}

// The parameter is the verifier's name, so each verifier gets a run with the working directory and
// helpers of BatchTest.
class VerifyTest : public BatchTest, public testing::WithParamInterface<const char*> {};

TEST_P(VerifyTest, RealAnswersHoldAndAWrongOneDoesNot) {
    const std::string verifier = GetParam();
    if (PelorinBatch::FindExecutable(verifier).empty()) {
        GTEST_SKIP() << verifier << " is not installed";
    }
    std::string pairs = FixturePairs();
    // The shared data is optional: without it the test still runs on the three fixture pairs.
    const bool haveShared = fs::exists(kShared + "/solutions/pairs.tsv");
    for (const std::string pair : kRealPairs) {
        if (haveShared) {
            // Both halves of a pair are relative to the shared directory, so the line is split at
            // its tab and the root is put before each half.
            const size_t tab = pair.find('\t');
            pairs += kShared + "/" + pair.substr(0, tab) + "\t" + kShared + "/" + pair.substr(tab + 1) + "\n";
        }
    }
    WriteText(Dir / "pairs.tsv", pairs);
    const auto run = Batch({"post", "--pairs", "pairs.tsv", "--verify", "--verifier", verifier, "--verify-timeout",
                            "30", "--json", "v.json", "--csv", "v.csv"});
    EXPECT_EQ(run.ExitStatus, 1) << run.Stderr; // the answer outside its grammar
    const Json jobs = ReadJson("v.json").at("jobs");
    // Three fixture jobs, plus seven real ones when the shared data is there. Stopping on a wrong
    // count keeps the indexing below within the array.
    ASSERT_EQ(jobs.size(), 3 + (haveShared ? std::size(kRealPairs) : 0));
    EXPECT_EQ(jobs[0].at("verify"), "sat") << jobs[0].at("verify_error");
    EXPECT_EQ(jobs[1].at("verify"), "unsat") << jobs[1].at("verify_error");
    EXPECT_EQ(jobs[1].at("verdict"), "adheres"); // verifying leaves the verdict as pelorin gave it
    // JSON null, which differs from a verifier's "error" or "timeout": no verifier result exists
    // for this job.
    EXPECT_EQ(jobs[2].at("verify"), nullptr) << "no query is written for an answer outside its grammar";
    // The real answers were appended after the fixtures, so they start at index 3.
    for (size_t i = 3; i < jobs.size(); ++i) {
        SCOPED_TRACE(jobs[i].at("answer").get<std::string>());
        EXPECT_EQ(jobs[i].at("verdict"), "adheres");
        EXPECT_EQ(jobs[i].at("verify"), "sat") << jobs[i].at("verify_error");
    }
    // Only wrong.out may count here; a real answer that failed to hold would raise the number.
    EXPECT_EQ(SummaryCount(run.Stdout, "unsat"), 1) << run.Stdout;
    if (!haveShared) {
        std::cout << "shared data absent: verified the fixtures only\n";
    }
}

// Each name becomes a test of its own, so a verifier that is not installed skips its own test and
// leaves the others running.
INSTANTIATE_TEST_SUITE_P(Verifiers, VerifyTest, testing::Values("z3", "cvc4", "cvc5"));

TEST_F(BatchTest, AVerifierCommandOfOurOwnAndItsFailures) {
    WriteText(Dir / "pairs.tsv", FixturePairs());
    // With exec, sleep takes the place of the shell, so the process that outlasts the limit is the
    // verifier itself.
    WriteText(Dir / "slow.sh", "#!/bin/sh\nexec sleep 300\n", true);
    // Prints an error and then sat: the error must win, or a query that was only partly read would
    // pass as verified.
    WriteText(Dir / "broken.sh", "#!/bin/sh\necho '(error \"cannot read\")'\necho sat\n", true);
    // First is the outcome expected for the first job, and VerifyError is text to be found within
    // its error message.
    struct Case {
        std::string Verifier;
        const char* First;
        const char* VerifyError;
    };
    const Case cases[] = {
        {"z3 -smt2 -T:20 {}", "sat", ""},
        {"./slow.sh", "timeout", ""},
        {"./broken.sh", "error", "(error \"cannot read\")"},
        {"/no/such/verifier", "error", "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Verifier);
        // Moves on to the next case, since GTEST_SKIP would leave the whole test and drop the
        // cases that need no z3.
        if (c.Verifier.find("z3") != std::string::npos && PelorinBatch::FindExecutable("z3").empty()) {
            continue;
        }
        // Half a second cuts off slow.sh, which would otherwise sleep for 300 seconds.
        const auto run = Batch({"post", "--pairs", "pairs.tsv", "--verify", "--verifier", c.Verifier,
                                "--verify-timeout", "0.5", "--json", "v.json"});
        // Holds for the working verifier too, because the pairs include the answer outside its
        // grammar.
        EXPECT_EQ(run.ExitStatus, 1) << run.Stderr;
        const Json jobs = ReadJson("v.json").at("jobs");
        // Job 0 is right.out in every case, so a result other than sat comes from the verifier and
        // not from the answer.
        EXPECT_EQ(jobs[0].at("verify"), c.First);
        EXPECT_NE(jobs[0].at("verify_error").get<std::string>().find(c.VerifyError), std::string::npos)
            << jobs[0].at("verify_error");
    }
}

} // namespace
