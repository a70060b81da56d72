// pelorin-batch end to end: real pelorin over the fixtures' tree, and stand-ins for pelorin that
// crash or hang.

#include "BatchHarness.h"

#include <signal.h>

#include <chrono>
#include <thread>

using namespace BatchTesting;

namespace {

// Built from kFixtures, which the harness header defines earlier in the same translation unit, so
// it is already initialised here.
const std::string kTree = kFixtures + "/tree";
const std::string kAnswers = kFixtures + "/answers";

/// The CSV's header and its rows as maps from column to cell.
std::vector<std::map<std::string, std::string>> CsvRows(const std::vector<std::vector<std::string>>& csv) {
    std::vector<std::map<std::string, std::string>> rows;
    // Row 0 is the header, so data starts at 1. An empty CSV never enters the loop, and csv[0] is
    // not touched.
    for (size_t r = 1; r < csv.size(); ++r) {
        std::map<std::string, std::string> row;
        // A row shorter than the header leaves its last columns out of the map, so a later at() on
        // one of them throws and fails the test instead of comparing an empty cell.
        for (size_t c = 0; c < csv[0].size() && c < csv[r].size(); ++c) {
            row[csv[0][c]] = csv[r][c];
        }
        rows.push_back(row);
    }
    return rows;
}

/// Every CSV row says what the JSON row of the same job says.
void ExpectCsvAgreesWithJson(const std::vector<std::vector<std::string>>& csv, const Json& json) {
    const auto rows = CsvRows(csv);
    // Guards the indexing below. A fatal assertion leaves only this helper, so the calling test
    // goes on after it.
    ASSERT_EQ(rows.size(), json.at("jobs").size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Json& job = json.at("jobs")[i];
        SCOPED_TRACE(job.at("benchmark").get<std::string>());
        EXPECT_EQ(rows[i].at("benchmark"), job.at("benchmark"));
        EXPECT_EQ(rows[i].at("verdict"), job.at("verdict"));
        EXPECT_EQ(rows[i].at("exit_status"), std::to_string(job.at("exit_status").get<int>()));
        EXPECT_EQ(rows[i].at("error_text"), job.at("error_text"));
        // Runs from JSON to CSV: each key of the job needs a column of the same name. A cell
        // filled for a key that the job lacks is not noticed here.
        for (const auto& [key, value] : job.at("keys").items()) {
            EXPECT_EQ(rows[i].at(key), value.get<std::string>()) << key;
        }
    }
}

TEST_F(BatchTest, TrackModeGivesEveryFileOfATreeItsRow) {
    const auto run = Batch({"track", "--json", "r.json", "--csv", "r.csv", kTree});
    EXPECT_EQ(run.ExitStatus, 1) << run.Stderr; // a broken file is a failure of the batch, not its end
    const Json report = ReadJson("r.json");
    EXPECT_EQ(report.at("mode"), "track");
    EXPECT_EQ(report.at("total"), 5);
    auto rows = RowsByBenchmark(report);
    ASSERT_EQ(rows.size(), 5u);

    struct Expected {
        const char* File;
        const char* Track;
        const char* Verdict;
        int ExitStatus;
    };
    // The check-error row has exit status 0 while the syntax-error row has 1, so the verdict
    // cannot come from the status alone; it has to be read from what pelorin printed.
    const Expected expected[] = {
        {"CLIA_Track/broken.sl", "CMPTRK_LIA", "syntax-error", 1},
        {"CLIA_Track/max2.sl", "CMPTRK_LIA", "valid", 0},
        {"General_Track/max2g.sl", "CMPTRK_GENERAL", "valid", 0},
        {"General_Track/undeclared.sl", "CMPTRK_GENERAL", "check-error", 0},
        {"Inv_Track/counter.sl", "CMPTRK_INV", "valid", 0},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.File);
        const Json& row = rows.at(e.File);
        EXPECT_EQ(row.at("track"), e.Track);
        EXPECT_EQ(row.at("verdict"), e.Verdict);
        EXPECT_EQ(row.at("exit_status"), e.ExitStatus);
    }
    EXPECT_NE(rows.at("CLIA_Track/broken.sl").at("error_text").get<std::string>().find("Parse error"),
              std::string::npos);
    // In track mode the message is the value of a key and stands in braces; print mode gives the
    // same text bare, as error_text.
    EXPECT_EQ(rows.at("General_Track/undeclared.sl").at("keys").at("syntax-error"),
              "{Could not resolve identifier \"z\"}");
    const Json& valid = rows.at("CLIA_Track/max2.sl").at("keys");
    EXPECT_EQ(valid.at("set-logic"), "(set-logic LIA)");
    // The space at the end belongs to the key. Without it at() finds nothing and throws.
    EXPECT_EQ(valid.at("num-of-funcs-to-synth "), "1");
    EXPECT_EQ(valid.at("starexec-expected-result"), "correct");
    // Rows come in the order of the job list: paths sorted.
    EXPECT_EQ(report.at("jobs")[0].at("index"), 0);
    // The benchmark is recorded with the tree's path in front, hence a search and not an equality.
    // broken.sl comes first because "CLIA_Track" sorts before "General_Track" and "broken" before
    // "max2".
    EXPECT_NE(report.at("jobs")[0].at("benchmark").get<std::string>().find("CLIA_Track/broken.sl"),
              std::string::npos);

    // SummaryCount accepts a label only at the start of a line with nothing but a number after it.
    // The counts add up to the total: 3 valid, 1 syntax-error and 1 check-error make 5.
    EXPECT_EQ(SummaryCount(run.Stdout, "valid"), 3) << run.Stdout;
    EXPECT_EQ(SummaryCount(run.Stdout, "syntax-error"), 1);
    EXPECT_EQ(SummaryCount(run.Stdout, "check-error"), 1);
    EXPECT_EQ(SummaryCount(run.Stdout, "total"), 5);
    EXPECT_NE(run.Stdout.find("General_Track"), std::string::npos) << "no row per directory";
    // Progress goes to stderr, apart from the summary on stdout. The two failures are broken.sl
    // and undeclared.sl.
    EXPECT_NE(run.Stderr.find("pelorin-batch: 5/5 done, 2 failures"), std::string::npos) << run.Stderr;

    const auto csv = ReadCsv("r.csv");
    ExpectCsvAgreesWithJson(csv, report);
}

TEST_F(BatchTest, TrackModeWithOneTrackForAll) {
    // max2g.sl is valid as CMPTRK_GENERAL in the tree run. Here --track puts it under CMPTRK_LIA,
    // which allows no syntactic restrictions, so the same file becomes invalid and the batch ends
    // with 1.
    const auto run = Batch({"track", "--track", "CMPTRK_LIA", "--json", "r.json", kTree + "/General_Track/max2g.sl",
                            kTree + "/CLIA_Track/max2.sl"});
    EXPECT_EQ(run.ExitStatus, 1);
    auto rows = RowsByBenchmark(ReadJson("r.json"));
    EXPECT_EQ(rows.at("General_Track/max2g.sl").at("verdict"), "invalid");
    EXPECT_EQ(rows.at("General_Track/max2g.sl").at("keys").at("error"),
              "no syntactic restrictions are allowed in Conditional Linear Arithmetic track.");
    EXPECT_EQ(rows.at("CLIA_Track/max2.sl").at("verdict"), "valid");
}

TEST_F(BatchTest, PostModeOverParallelTreesNamesTheMissingAnswer) {
    // An answer is looked up at the benchmark's relative path with ".out" added. Three jobs run at
    // once, and pelorin's post-processing uses fixed work file names in its current directory, so
    // jobs that shared a directory would overwrite each other's files.
    const auto run = Batch({"post", "--answer-dir", kAnswers, "--benchmark-dir", kTree, "--json", "p.json", "--csv",
                            "p.csv", "-j", "3"});
    EXPECT_EQ(run.ExitStatus, 1) << run.Stderr;
    const Json report = ReadJson("p.json");
    auto rows = RowsByBenchmark(report);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.at("CLIA_Track/max2.sl").at("verdict"), "adheres");
    EXPECT_EQ(rows.at("CLIA_Track/max2.sl").at("keys").at("exprs-total-size"), "6");
    EXPECT_EQ(rows.at("General_Track/max2g.sl").at("verdict"), "adheres");
    EXPECT_EQ(rows.at("CLIA_Track/broken.sl").at("verdict"), "syntax-error");
    EXPECT_EQ(rows.at("General_Track/undeclared.sl").at("verdict"), "check-error");
    // A benchmark without an answer still gets its row, and the row names the path that was tried,
    // so the total stays at five.
    const Json& missing = rows.at("Inv_Track/counter.sl");
    EXPECT_EQ(missing.at("verdict"), "no-answer");
    EXPECT_EQ(missing.at("answer"), kAnswers + "/Inv_Track/counter.sl.out");
    EXPECT_NE(missing.at("error_text").get<std::string>().find("counter.sl.out"), std::string::npos);
    EXPECT_EQ(SummaryCount(run.Stdout, "adheres"), 2);
    EXPECT_EQ(SummaryCount(run.Stdout, "no-answer"), 1);
    ExpectCsvAgreesWithJson(ReadCsv("p.csv"), report);
}

TEST_F(BatchTest, PostModeFromAPairsFileWithRelativePaths) {
    // The file is found in the test's directory, where the batch runs, while the paths inside it
    // are taken from --base. Its first line is a comment and makes no job, so five lines give four
    // jobs.
    WriteText(Dir / "pairs.tsv", "# answer, benchmark\n"
                                 "verify/right.out\ttree/General_Track/max2g.sl\n"
                                 "verify/outside.out\ttree/General_Track/max2g.sl\n"
                                 "verify/none.out\ttree/General_Track/max2g.sl\n"
                                 "verify/right.out\ttree/General_Track/gone.sl\n");
    const auto run = Batch({"post", "--pairs", "pairs.tsv", "--base", kFixtures, "--json", "p.json"});
    EXPECT_EQ(run.ExitStatus, 1) << run.Stderr;
    const Json jobs = ReadJson("p.json").at("jobs");
    ASSERT_EQ(jobs.size(), 4u);
    EXPECT_EQ(jobs[0].at("verdict"), "adheres");
    // The directory stays as the list gives it, without the base in front.
    EXPECT_EQ(jobs[0].at("directory"), "tree/General_Track");
    EXPECT_EQ(jobs[1].at("verdict"), "violates-grammar");
    // The value is compared whole, including the space at its end.
    EXPECT_EQ(jobs[1].at("keys").at("exprs-details"), "(max2 0) ");
    // The two absent files get different verdicts: no-answer when the solver's output is absent,
    // missing-input when the benchmark is.
    EXPECT_EQ(jobs[2].at("verdict"), "no-answer");
    EXPECT_EQ(jobs[3].at("verdict"), "missing-input");
}

TEST_F(BatchTest, KeptQueriesStayInTheirFolderWhateverPathTheListGives) {
    // One absolute path and one that climbs with "..": joined to the query folder as they stand,
    // both would lead out of it.
    WriteText(Dir / "pairs.tsv", kFixtures + "/verify/right.out\t" + kTree + "/General_Track/max2g.sl\n" +
                                     "verify/right.out\t../fixtures/tree/CLIA_Track/max2.sl\n");
    const auto run = Batch({"post", "--pairs", "pairs.tsv", "--base", kFixtures, "--query-dir", "queries"});
    EXPECT_EQ(run.ExitStatus, 0) << run.Stderr;
    // The leading slash is cut because joining a path with an absolute one discards the left side:
    // "queries" / "/a/b" is "/a/b". The expected file lies under queries with the rest of the
    // absolute path below it.
    const std::string absolute = (Dir / "queries" / (kTree.substr(1) + "/General_Track/max2g.sl.smt")).string();
    EXPECT_NE(ReadFile(absolute).find("(check-sat)"), std::string::npos) << absolute;
    // The ".." is dropped and the remainder kept, so "../fixtures/tree/..." ends up under
    // queries/fixtures/tree.
    EXPECT_NE(ReadFile(Dir / "queries/fixtures/tree/CLIA_Track/max2.sl.smt").find("(check-sat)"), std::string::npos);
    EXPECT_FALSE(fs::exists(kTree + "/General_Track/max2g.sl.smt"));
}

TEST_F(BatchTest, PrintModeKeepsThePrintedFilesBesideTheirVerdicts) {
    // The printed files mirror the tree below the output directory, so counter.sl is expected at
    // printed/Inv_Track/counter.sl.
    const auto run = Batch({"print", "--compile", "--output-dir", "printed", "--json", "r.json", kTree});
    EXPECT_EQ(run.ExitStatus, 1);
    auto rows = RowsByBenchmark(ReadJson("r.json"));
    EXPECT_EQ(rows.at("Inv_Track/counter.sl").at("verdict"), "printed");
    EXPECT_EQ(rows.at("CLIA_Track/broken.sl").at("verdict"), "syntax-error");
    EXPECT_EQ(rows.at("General_Track/undeclared.sl").at("verdict"), "check-error");
    EXPECT_EQ(rows.at("General_Track/undeclared.sl").at("error_text"), "Could not resolve identifier \"z\"");
    const std::string compiled = ReadFile(Dir / "printed/Inv_Track/counter.sl");
    // Compiling to core SyGuS turns the invariant into a plain synth-fun with a Bool result and
    // leaves no inv-constraint behind.
    EXPECT_NE(compiled.find("(synth-fun inv ((x Int)) Bool"), std::string::npos) << compiled;
    EXPECT_EQ(compiled.find("inv-constraint"), std::string::npos);
    // A benchmark that fails its check must leave no printed file that could pass for a result.
    EXPECT_FALSE(fs::exists(Dir / "printed/General_Track/undeclared.sl"));
}

/// A stand-in for pelorin: crashes on broken.sl, hangs (with a child) on undeclared.sl, fails on
/// counter.sl, and hands everything else to the real pelorin.
std::string StandIn(const fs::path& dir) {
    // In track mode pelorin's first argument is the benchmark, so $1 selects the behaviour. $$ is
    // the shell's own process id, which makes the job itself die of the signal. The hanging branch
    // records the id of its background sleep for the test to look up later. exec replaces the
    // shell, so the real pelorin's exit status reaches the batch directly.
    return "#!/bin/sh\n"
           "case \"$1\" in\n"
           "*broken*) kill -SEGV $$ ;;\n"
           "*undeclared*) sleep 300 & echo $! > '" + (dir / "hung.pid").string() + "'; wait ;;\n"
           "*counter*) echo 'not a key line'; echo 'out of memory' >&2; exit 7 ;;\n"
           "*) exec '" PELORIN_BINARY "' \"$@\" ;;\n"
           "esac\n";
}

TEST_F(BatchTest, AStandInThatCrashesOrHangsGivesRowsAndTheBatchGoesOn) {
    WriteText(Dir / "stand-in.sh", StandIn(Dir), true);
    const auto start = std::chrono::steady_clock::now();
    const auto run = Batch({"--pelorin", "./stand-in.sh", "--timeout", "1", "-j", "2", "track", "--json", "r.json",
                            "--csv", "r.csv", kTree});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.ExitStatus, 1) << run.Stderr;
    // The hung job would sleep for 300 seconds, so a short run shows that the one-second limit
    // ended it. The bound is wide to allow for a slow machine.
    EXPECT_LT(seconds, 20);
    const Json report = ReadJson("r.json");
    auto rows = RowsByBenchmark(report);

    const Json& crashed = rows.at("CLIA_Track/broken.sl");
    EXPECT_EQ(crashed.at("verdict"), "crash");
    // A job killed by a signal has no exit status of its own: the signal gets its own field and
    // exit_status is -1.
    EXPECT_EQ(crashed.at("signal"), SIGSEGV);
    EXPECT_EQ(crashed.at("exit_status"), -1);
    EXPECT_EQ(crashed.at("error_text"), "signal SIGSEGV");

    const Json& hung = rows.at("General_Track/undeclared.sl");
    EXPECT_EQ(hung.at("verdict"), "timeout");
    EXPECT_EQ(hung.at("timed_out"), true);
    // The lower bound is the limit itself, 1 s or 1000 ms; the upper one leaves room for killing
    // and reaping.
    EXPECT_GE(hung.at("wall_ms").get<long>(), 1000);
    EXPECT_LT(hung.at("wall_ms").get<long>(), 5000);
    pid_t child = 0;
    std::ifstream(Dir / "hung.pid") >> child;
    // Without this check an unreadable pid file would leave 0, for which Alive finds no /proc
    // entry and returns false, and the test below would pass without having looked at a process.
    ASSERT_GT(child, 0);
    // The child may take a moment to go after the batch ends, so this polls for up to 100 times 20
    // ms, about two seconds. Alive counts a zombie as gone.
    for (int i = 0; i < 100 && Alive(child); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(Alive(child)) << "the hung job's child outlived the batch";

    const Json& failed = rows.at("Inv_Track/counter.sl");
    EXPECT_EQ(failed.at("verdict"), "error");
    EXPECT_EQ(failed.at("exit_status"), 7);
    // The script's two lines go to different fields: stderr becomes the error text, and the stdout
    // line that is no key line is kept under messages.
    EXPECT_EQ(failed.at("error_text"), "out of memory");
    EXPECT_EQ(failed.at("messages"), Json::array({"not a key line"}));

    EXPECT_EQ(rows.at("CLIA_Track/max2.sl").at("verdict"), "valid");
    EXPECT_EQ(rows.at("General_Track/max2g.sl").at("verdict"), "valid");
    for (const char* verdict : {"crash", "timeout", "error"}) {
        EXPECT_EQ(SummaryCount(run.Stdout, verdict), 1) << verdict << "\n" << run.Stdout;
    }
    EXPECT_EQ(SummaryCount(run.Stdout, "valid"), 2);
    const auto csv = ReadCsv("r.csv");
    ExpectCsvAgreesWithJson(csv, report);
    const auto csvRows = CsvRows(csv);
    // Row 0 is broken.sl, first in path order. The cell holds the number of SIGSEGV as text, 11 on
    // Linux.
    EXPECT_EQ(csvRows[0].at("signal"), "11");
    EXPECT_EQ(csvRows[0].at("verdict"), "crash");
}

/// The reports of a run with the timings, which differ from run to run, blanked.
Json WithoutTimes(Json report) {
    // The report was taken by value, so the caller's copy keeps its times. Assigning through
    // operator[] also creates a field that is absent, so a timing field missing from one report
    // does not show up in the comparison.
    for (Json& job : report.at("jobs")) {
        job["wall_ms"] = job["peak_kb"] = job["verify_ms"] = 0;
    }
    return report;
}

std::vector<std::vector<std::string>> CsvWithoutTimes(std::vector<std::vector<std::string>> csv) {
    // Expects at least a header row, and data rows as wide as it. Columns are found by name, so
    // their position may change.
    for (size_t c = 0; c < csv[0].size(); ++c) {
        const std::string& name = csv[0][c];
        if (name == "wall_ms" || name == "peak_kb" || name == "verify_ms") {
            for (size_t r = 1; r < csv.size(); ++r) {
                csv[r][c] = "0";
            }
        }
    }
    return csv;
}

TEST_F(BatchTest, ShardsMergedEqualOneWholeRun) {
    // Post mode over the trees: rows with keys, without them, and a missing answer.
    const std::vector<std::string> post{"post", "--answer-dir", kAnswers, "--benchmark-dir", kTree};
    // Puts the extra options in front of the mode and its arguments. It takes its list by value,
    // so post stays the same for each call.
    auto args = [&post](std::vector<std::string> more) {
        more.insert(more.end(), post.begin(), post.end());
        return more;
    };
    ASSERT_EQ(Batch(args({"-q", "--json", "whole.json", "--csv", "whole.csv"})).ExitStatus, 1);
    for (int k = 1; k <= 3; ++k) {
        const std::string name = "shard" + std::to_string(k);
        const auto run = Batch(args({"-q", "--shard", std::to_string(k) + "/3", "--json", name + ".json", "--csv",
                                     name + ".csv"}));
        // Status 0 or 1 depends on whether a failing job falls into this shard, so both are
        // accepted; 2 would mean that the shard could not run.
        ASSERT_NE(run.ExitStatus, 2) << run.Stderr;
        EXPECT_EQ(ReadJson(name + ".json").at("shard"), std::to_string(k) + "/3");
    }
    EXPECT_EQ(ReadJson("shard2.json").at("jobs").size(), 2u); // jobs 1 and 4 of 0..4

    // The shards are given out of order on purpose: the merged rows must be put back in job order
    // to equal the whole run, whose status 1 the merge also repeats.
    const auto merged = Batch({"--merge", "shard3.json", "shard1.json", "shard2.json", "--json", "m.json", "--csv",
                               "m.csv"});
    EXPECT_EQ(merged.ExitStatus, 1) << merged.Stderr;
    EXPECT_EQ(WithoutTimes(ReadJson("m.json")), WithoutTimes(ReadJson("whole.json")));
    EXPECT_EQ(CsvWithoutTimes(ReadCsv("m.csv")), CsvWithoutTimes(ReadCsv("whole.csv")));
    EXPECT_EQ(SummaryCount(merged.Stdout, "total"), 5);

    // CSV shards alone must be enough to rebuild the whole CSV, without the JSON reports.
    const auto fromCsv = Batch({"--merge", "shard2.csv", "shard1.csv", "shard3.csv", "--csv", "mc.csv"});
    EXPECT_EQ(fromCsv.ExitStatus, 1) << fromCsv.Stderr;
    EXPECT_EQ(CsvWithoutTimes(ReadCsv("mc.csv")), CsvWithoutTimes(ReadCsv("whole.csv")));

    // Leaving out shard 2 loses jobs 1 and 4. The merge still goes through, and status 1 would
    // come from shard 1's failing broken.sl anyway, so the message is what shows the gap.
    const auto incomplete = Batch({"--merge", "shard1.json", "shard3.json", "--json", "i.json"});
    EXPECT_EQ(incomplete.ExitStatus, 1);
    EXPECT_NE(incomplete.Stderr.find("2 of 5 jobs are in none of the reports (the first is job 1)"),
              std::string::npos)
        << incomplete.Stderr;
    // A job present twice is refused with status 2, unlike a gap, since the merge cannot tell
    // which row to keep.
    const auto twice = Batch({"--merge", "shard1.json", "shard1.json", "--json", "t.json"});
    EXPECT_EQ(twice.ExitStatus, 2);
    EXPECT_NE(twice.Stderr.find("is in more than one shard"), std::string::npos) << twice.Stderr;
}

TEST_F(BatchTest, ExplainRecordsWhatTheHelperPrintsForViolationsOnly) {
    // The script appends its first argument to a log, so a second call would add a second line. It
    // prints one fixed JSON object, which the batch has to carry into its report.
    WriteText(Dir / "explain.sh",
              "#!/bin/sh\n"
              "echo \"$1\" >> '" + (Dir / "explained").string() + "'\n"
              "echo '{\"function\":\"max2\",\"nonterminal\":\"Start\",\"path\":[],\"subterm\":\"(* x y)\"}'\n",
              true);
    WriteText(Dir / "pairs.tsv", "verify/right.out\ttree/General_Track/max2g.sl\n"
                                 "verify/outside.out\ttree/General_Track/max2g.sl\n");
    const auto run = Batch({"post", "--pairs", "pairs.tsv", "--base", kFixtures, "--explain", "--explain-binary",
                            "./explain.sh", "--json", "p.json", "--csv", "p.csv"});
    EXPECT_EQ(run.ExitStatus, 1) << run.Stderr;
    const Json jobs = ReadJson("p.json").at("jobs");
    // An answer that adheres has an empty array here, not an absent field.
    EXPECT_EQ(jobs[0].at("explain"), Json::array());
    ASSERT_EQ(jobs[1].at("explain").size(), 1u);
    EXPECT_EQ(jobs[1].at("explain")[0].at("subterm"), "(* x y)");
    EXPECT_EQ(jobs[1].at("explain")[0].at("nonterminal"), "Start");
    EXPECT_EQ(jobs[1].at("verdict"), "violates-grammar");
    // The verdict is spelled with a hyphen, pelorin's own key value with an underscore.
    EXPECT_EQ(jobs[1].at("keys").at("starexec-result"), "violates_grammar");
    // Equality with one line shows that the helper ran once, for outside.out alone, and got the
    // path with the base in front.
    EXPECT_EQ(ReadFile(Dir / "explained"), kFixtures + "/verify/outside.out\n");
    // The CSV cell holds the array as compact JSON text, the same text that dump() gives.
    EXPECT_EQ(CsvRows(ReadCsv("p.csv"))[1].at("explain"), jobs[1].at("explain").dump());
}

TEST_F(BatchTest, ExplainFindsPelorinExplainBesideItAndRecordsWhereTheAnswerLeavesItsGrammar) {
    WriteText(Dir / "pairs.tsv", "verify/right.out\ttree/General_Track/max2g.sl\n"
                                 "verify/outside.out\ttree/General_Track/max2g.sl\n");
    // No --explain-binary is given, so the batch has to find the helper itself, and the expected
    // object comes from the real program.
    const auto run = Batch({"post", "--pairs", "pairs.tsv", "--base", kFixtures, "--explain", "--json", "p.json"});
    EXPECT_EQ(run.ExitStatus, 1) << run.Stderr;
    const Json jobs = ReadJson("p.json").at("jobs");
    EXPECT_EQ(jobs[0].at("explain"), Json::array());
    // The raw string needs the delimiter J because the JSON contains a parenthesis followed by a
    // quote, which would end a plain R"( literal.
    EXPECT_EQ(jobs[1].at("explain"),
              Json::parse(R"J([{"function":"max2","nonterminal":"Start","path":[],"subterm":"(* x y)"}])J"));
}

TEST_F(BatchTest, ABatchThatCannotRunSaysWhyWithStatusTwo) {
    struct Case {
        std::vector<std::string> Args;
        const char* Message;
    };
    // Batch puts "--progress lines" before these arguments, so the empty list still tests a
    // command line with options but no mode. "3/2" asks for a shard beyond the number of shards.
    const Case cases[] = {
        {{"track", "no/such/dir"}, "no such file or directory: no/such/dir"},
        {{}, "name a mode"},
        {{"--shard", "3/2", "track", kTree}, "--shard wants K/N"},
        {{"--pelorin", "/no/such/pelorin", "track", kTree}, "cannot run /no/such/pelorin"},
        {{"track", "--track", "CMPTRK_NONE", kTree}, "unknown track CMPTRK_NONE"},
        {{"post", "--pairs", "p.tsv", "--answer-dir", "a", "--benchmark-dir", "b"}, "post needs either"},
        {{"post", "--pairs", "missing.tsv"}, "cannot read pairs file missing.tsv"},
        {{"--merge", "r.txt"}, "cannot tell the format of r.txt"},
        {{"post", "--pairs", "p.tsv", "--verify", "--verifier", " "}, "empty verifier command"},
    };
    // An empty but readable pairs file, so the cases that name it are not stopped by an unreadable
    // file and can reach their own message.
    WriteText(Dir / "p.tsv", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        const auto run = Batch(c.Args);
        // Status 2 sets a batch that could not run apart from one that ran and had failures, which
        // ends with 1.
        EXPECT_EQ(run.ExitStatus, 2);
        EXPECT_NE(run.Stderr.find(c.Message), std::string::npos) << run.Stderr;
    }
}

TEST_F(BatchTest, AnInterruptKillsTheRunningJobsAndKeepsTheRowsDone) {
    // max2g.sl sleeps through exec, so the job is one process; the other files go to the real
    // pelorin.
    WriteText(Dir / "stand-in.sh", "#!/bin/sh\ncase \"$1\" in *max2g*) exec sleep 300 ;; esac\nexec '" PELORIN_BINARY
                                   "' \"$@\"\n",
              true);
    PelorinBatch::ProcessRequest request;
    // With -j 1 the jobs run in list order, and 1.5 seconds should let the first two finish while
    // the third sleeps. The final wait hands the batch's status on as the shell's own. A shell
    // without job control starts background commands with SIGINT ignored, so the batch has to
    // install its own handler to notice the signal.
    request.Argv = {"sh", "-c",
                 std::string("'") + PELORIN_BATCH_BINARY + "' -j 1 --pelorin ./stand-in.sh -q track --json r.json '" +
                     kTree + "' & sleep 1.5; kill -INT $!; wait $!"};
    request.Cwd = Dir.string();
    request.TimeLimitSeconds = 60;
    const auto run = PelorinBatch::RunProcess(request);
    // 130 is 128 plus 2, the number of SIGINT.
    EXPECT_EQ(run.ExitStatus, 130) << run.Stderr;
    EXPECT_NE(run.Stderr.find("interrupted"), std::string::npos);
    // Far below the 300 seconds of the sleep, so the running job was killed and not waited for.
    EXPECT_LT(run.WallMs, 10000);
    const Json jobs = ReadJson("r.json").at("jobs");
    // Jobs 0 and 1 ran, job 2 (max2g) was killed; the rest never started.
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[1].at("verdict"), "valid");
    // The interrupted job keeps a row with its own verdict, so it can be told from jobs that never
    // started and have none.
    EXPECT_EQ(jobs[2].at("verdict"), "cancelled");
}

} // namespace
