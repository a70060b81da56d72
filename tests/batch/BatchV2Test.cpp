// pelorin-batch with pelorin-v2: convert over a tree, and post-processing of v2 answers.

#include "BatchHarness.h"

using namespace BatchTesting;

namespace {

const std::string kTree = kFixtures + "/tree";

// An empty path from FindExecutable means no cvc5 was found; the tests that pass --check then skip
// instead of failing.
bool HaveCvc5() { return !PelorinBatch::FindExecutable("cvc5").empty(); }

/// The fixtures' tree and one benchmark that version 2 cannot express.
fs::path TreeWithLocalVariable(const fs::path& dir) {
    const fs::path tree = dir / "tree";
    // Works on a copy because a file is added below and the fixtures must stay as they are.
    // Without the recursive option, fs::copy would not descend into the track directories.
    fs::copy(kTree, tree, fs::copy_options::recursive);
    WriteText(tree / "General_Track/local.sl", "(set-logic LIA)\n"
                                               "(synth-fun f ((x Int)) Int ((Start Int (x (LocalVariable Int)))))\n"
                                               "(check-synth)\n");
    return tree;
}

TEST_F(BatchTest, ConvertModeMirrorsTheTreeAndCvc5ReadsEveryConvertedFile) {
    if (!HaveCvc5()) {
        GTEST_SKIP() << "cvc5 is not installed";
    }
    const fs::path tree = TreeWithLocalVariable(Dir);
    // The relative names v2 and c.json land in the test's own directory, which is where the checks
    // below look for them.
    const auto run = Batch({"convert", "--check", "--output-dir", "v2", "--json", "c.json", tree.string()});
    // Three of the six jobs fail on purpose, and one failed job is enough for exit status 1 even
    // though the others convert.
    EXPECT_EQ(run.ExitStatus, 1) << run.Stderr;
    auto rows = RowsByBenchmark(ReadJson("c.json"));
    // Five benchmarks come from the fixtures and the sixth is local.sl.
    ASSERT_EQ(rows.size(), 6u);
    // Rows are keyed by the path relative to the tree's root, and the same relative path under v2
    // must hold the converted file.
    for (const char* good : {"CLIA_Track/max2.sl", "General_Track/max2g.sl", "Inv_Track/counter.sl"}) {
        EXPECT_EQ(rows.at(good).at("verdict"), "converted") << good << rows.at(good).dump();
        EXPECT_TRUE(fs::exists(Dir / "v2" / good)) << good;
    }
    EXPECT_EQ(rows.at("General_Track/local.sl").at("verdict"), "no-v2-form");
    EXPECT_EQ(rows.at("General_Track/local.sl").at("error_text"),
              "LocalVariable in the grammar of f has no SyGuS v2 form.");
    EXPECT_EQ(rows.at("General_Track/undeclared.sl").at("verdict"), "check-error");
    EXPECT_EQ(rows.at("CLIA_Track/broken.sl").at("verdict"), "syntax-error");
    // Whatever stage a job fails at, it leaves nothing in the output tree.
    for (const char* bad : {"General_Track/local.sl", "General_Track/undeclared.sl", "CLIA_Track/broken.sl"}) {
        EXPECT_FALSE(fs::exists(Dir / "v2" / bad)) << bad;
    }
    // The primed variable of the invariant benchmark must come out as an ordinary declaration in
    // the converted file.
    const std::string counter = ReadFile(Dir / "v2/Inv_Track/counter.sl");
    EXPECT_NE(counter.find("(declare-var x! Int)"), std::string::npos) << counter;
    EXPECT_EQ(SummaryCount(run.Stdout, "converted"), 3) << run.Stdout;
}

// A converted file that cvc5 refuses is that job's failure, and it is not kept.
TEST_F(BatchTest, ConvertCheckNamesWhatCvc5Refuses) {
    if (!HaveCvc5()) {
        GTEST_SKIP() << "cvc5 is not installed";
    }
    const fs::path standIn = Dir / "fake-v2";
    WriteText(standIn, "#!/bin/sh\necho '(synth-fun f' > \"$3\"\n", true);
    // A single file is given here instead of a tree, so its output is expected directly at
    // v2/max2.sl, without the track directory.
    const auto run = Batch({"convert", "--check", "--pelorin-v2", standIn.string(), "--output-dir", "v2", "--json",
                            "c.json", kTree + "/CLIA_Track/max2.sl"});
    EXPECT_EQ(run.ExitStatus, 1) << run.Stderr;
    const Json job = ReadJson("c.json").at("jobs").at(0);
    EXPECT_EQ(job.at("verdict"), "cvc5-rejects");
    // A search by rfind from position 0 can match only at the start, so a result of 0 means the
    // text begins with "cvc5: ".
    EXPECT_EQ(job.at("error_text").get<std::string>().rfind("cvc5: ", 0), 0u) << job.dump();
    EXPECT_FALSE(fs::exists(Dir / "v2/max2.sl"));
}

TEST_F(BatchTest, PostWithV2AnswersReadsThemWithPelorinV2First) {
    // The answer has the version 2 shape: an outer pair of parentheses around the definitions, and
    // a let binding that states no sort.
    WriteText(Dir / "right.out", "(\n(define-fun max2 ((x Int) (y Int)) Int\n"
                                 "  (let ((_let_1 (<= x y))) (ite _let_1 y x)))\n)\n");
    // Each let doubles the expanded term: 2^40 nodes from a few lines.
    std::string lets, closing, last = "x";
    for (int i = 0; i < 40; ++i) {
        // a0 is (+ x x) with two leaves, a1 is (+ a0 a0) with four, and so on up to a39 with 2^40,
        // while the text gains just one short binding a round.
        const std::string name = "a" + std::to_string(i);
        lets += "(let ((" + name + " (+ " + last + " " + last + "))) ";
        closing += ")";
        last = name;
    }
    WriteText(Dir / "huge.out", "(\n(define-fun max2 ((x Int) (y Int)) Int " + lets + last + closing + ")\n)\n");
    // Nothing writes gone.out, so the third pair names an answer file that does not exist. Jobs
    // are reported in the order of these lines, which the indices below rely on.
    WriteText(Dir / "pairs.tsv", "right.out\t" + kTree + "/General_Track/max2g.sl\n"
                                 "huge.out\t" + kTree + "/General_Track/max2g.sl\n"
                                 "gone.out\t" + kTree + "/General_Track/max2g.sl\n");
    const auto run = Batch({"post", "--answers", "v2", "--pairs", "pairs.tsv", "--json", "p.json"});
    EXPECT_EQ(run.ExitStatus, 1) << run.Stderr;
    const Json jobs = ReadJson("p.json").at("jobs");
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].at("verdict"), "adheres") << jobs[0].dump();
    // The size is counted with the let expanded: (ite (<= x y) y x) has the nodes ite, <=, x, y, y
    // and x. The report holds it as text, hence the quoted 6.
    EXPECT_EQ(jobs[0].at("keys").at("exprs-total-size"), "6");
    EXPECT_EQ(jobs[1].at("verdict"), "answer-error");
    // The message shows that the answer was refused for its expanded size, and not for a syntax
    // error.
    EXPECT_NE(jobs[1].at("error_text").get<std::string>().find("grows past"), std::string::npos) << jobs[1].dump();
    EXPECT_EQ(jobs[2].at("verdict"), "no-answer");
}

} // namespace
