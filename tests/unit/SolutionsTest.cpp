// Post-processing of the real cvc4 answers in the shared data, their queries checked by z3, cvc4
// and cvc5 against the expected verdicts of tests/fixtures/solution_verdicts.tsv (written by
// scripts/solution_verdicts.sh), and of mutations of the same answers.

#include "ProcessRunner.h"
#include "TestSupport.h"
#include "WorkFiles.h"

#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <numeric>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kShared = PELORIN_SHARED_DIR;
using PelorinParser::kQueryFile;
/// Mutations are made of every third pair: hundreds of cases per kind, in a fraction of the time.
const size_t kMutationStride = 3;

using PelorinTest::ReadFile;

bool HaveZ3() { return !PelorinBatch::FindExecutable("z3").empty(); }

struct Pair {
    std::string Answer;    ///< path relative to the shared folder
    std::string Benchmark; ///< path relative to the shared folder
};

std::vector<Pair> ReadPairs() {
    std::vector<Pair> pairs;
    std::ifstream in(kShared + "/solutions/pairs.tsv");
    std::string line;
    while (std::getline(in, line)) {
        size_t tab = line.find('\t');
        if (tab != std::string::npos) {
            pairs.push_back({line.substr(0, tab), line.substr(tab + 1)});
        }
    }
    return pairs;
}

/// One post-processing call in a fresh working directory, kept until the object goes.
struct PostProcessed {
    fs::path Dir;
    int Status = 0;
    std::string Stdout;
    std::string Stderr;

    bool HasQuery() const { return fs::exists(Dir / kQueryFile); }
    std::string Line(size_t index) const {
        std::istringstream lines(Stdout);
        std::string line;
        for (size_t i = 0; i <= index && std::getline(lines, line); ++i) {
            if (i == index) {
                return line;
            }
        }
        return "";
    }
};

/// The working directories of one test; removed at its end.
class WorkArea {
public:
    WorkArea() {
        std::string pattern = testing::TempDir() + "solutions_XXXXXX";
        Root = mkdtemp(pattern.data());
    }
    ~WorkArea() { fs::remove_all(Root); }

    fs::path Dir(size_t index) const { return Root / std::to_string(index); }

    fs::path Root;
};

/// Post-processes answerPath against benchmarkPath (both absolute) in dir.
PostProcessed PostProcess(const fs::path& dir, const std::string& answerPath, const std::string& benchmarkPath) {
    fs::create_directories(dir);
    PelorinBatch::ProcessRequest request;
    request.Argv = {PELORIN_BINARY, answerPath, benchmarkPath};
    request.Cwd = dir.string();
    PelorinBatch::ProcessResult result = PelorinBatch::RunProcess(request);
    PostProcessed run;
    run.Dir = dir;
    run.Status = result.ExitStatus >= 0 ? result.ExitStatus : 128 + result.Signal;
    run.Stdout = result.Stdout;
    run.Stderr = result.Stderr;
    return run;
}

/// z3's last line on the query of dir: "sat", "unsat", "unknown", "timeout" or an error.
std::string Verify(const fs::path& dir) {
    PelorinBatch::ProcessRequest request;
    request.Argv = {"z3", "-T:10", kQueryFile};
    request.Cwd = dir.string();
    request.TimeLimitSeconds = 30;
    PelorinBatch::ProcessResult result = PelorinBatch::RunProcess(request);
    if (result.TimedOut) {
        return "timeout";
    }
    // z3 names logics it does not know on a line of its own, on standard error.
    std::istringstream lines(result.Stdout);
    std::string line, last;
    while (std::getline(lines, line)) {
        if (!line.empty()) {
            last = line;
        }
    }
    return last;
}

struct Verifier {
    const char* Name;
    std::vector<std::string> Argv; ///< the query file follows
};

/// SMT-LIB mode for the cvc solvers: the query must be read by a strict reader.
const Verifier kVerifiers[] = {
    {"z3", {"z3"}},
    {"cvc4", {"cvc4", "--lang", "smt2"}},
    {"cvc5", {"cvc5", "--lang", "smt2"}},
};
const size_t kVerifierCount = sizeof(kVerifiers) / sizeof(kVerifiers[0]);

/// Limits are on CPU time, so that verdicts do not depend on how busy the machine is; the wall
/// clock only backs them up. A verifier that must answer sat gets a wide margin over the time it
/// took when the expected verdicts were written (a minute at most).
const int kSatCpuLimit = 120;
/// The others are only checked not to answer unsat or fail.
const int kOtherCpuLimit = 2;
const double kWallLimit = 400;

bool HaveVerifiers() {
    return std::all_of(std::begin(kVerifiers), std::end(kVerifiers), [](const Verifier& verifier) {
        return !PelorinBatch::FindExecutable(verifier.Argv[0]).empty();
    });
}

/// The verdict of a verifier's run: "sat", "unsat", "unknown", "timeout" or "error: ...". z3
/// goes on after an error and may still answer sat, so any error line counts.
std::string VerdictOf(const PelorinBatch::ProcessResult& result) {
    // Killed for its CPU time (SIGXCPU, or SIGKILL at the hard limit) or by the wall clock.
    if (result.TimedOut || result.Signal == SIGXCPU || result.Signal == SIGKILL) {
        return "timeout";
    }
    // The answer is the last line of standard output; warnings may follow on standard error.
    std::string last;
    for (const std::string* text : {&result.Stdout, &result.Stderr}) {
        std::istringstream lines(*text);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("(error", 0) == 0) {
                return "error: " + line.substr(0, 120);
            }
            if (!line.empty() && text == &result.Stdout) {
                last = line;
            }
        }
    }
    if (result.Succeeded() && (last == "sat" || last == "unsat" || last == "unknown")) {
        return last;
    }
    return "error: " + result.Describe() + ", " + last.substr(0, 120);
}

/// Runs every verifier on dir's query, each under its own limit in CPU seconds. One after the
/// other: the queries already keep every core busy, and more processes than cores would only
/// slow the other tests down.
std::vector<std::string> VerifyAll(const fs::path& dir, const std::vector<int>& limits) {
    std::vector<std::string> verdicts;
    for (size_t v = 0; v < kVerifierCount; ++v) {
        PelorinBatch::ProcessRequest request;
        request.Argv = {"/bin/sh", "-c", "ulimit -t \"$0\" && exec \"$@\"", std::to_string(limits[v])};
        request.Argv.insert(request.Argv.end(), kVerifiers[v].Argv.begin(), kVerifiers[v].Argv.end());
        request.Argv.push_back(kQueryFile);
        request.Cwd = dir.string();
        request.TimeLimitSeconds = kWallLimit;
        verdicts.push_back(VerdictOf(PelorinBatch::RunProcess(request)));
    }
    return verdicts;
}

/// What post-processing made of a real answer: "adheres" (adheres=true and a query),
/// "parse-error" (the cleaned benchmark is a syntax error), or the run's output.
std::string OutcomeOf(const PostProcessed& run) {
    if (run.Status == 0 && run.Line(0) == "adheres=true " && run.HasQuery()) {
        return "adheres";
    }
    if (run.Status == 1 && run.Stderr.rfind("Parse error: ", 0) == 0) {
        return "parse-error";
    }
    return "status " + std::to_string(run.Status) + ": " + run.Stdout + run.Stderr;
}

/// The expected verdicts of one real answer.
struct Expected {
    std::string Outcome;
    bool MustBeSat[kVerifierCount] = {}; ///< per verifier, in the order of kVerifiers
};

/// tests/fixtures/solution_verdicts.tsv: answer, outcome, then "sat" or "-" per verifier.
std::map<std::string, Expected> ReadExpectedVerdicts() {
    std::map<std::string, Expected> verdicts;
    std::ifstream in(std::string(PELORIN_FIXTURES_DIR) + "/solution_verdicts.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string answer, mark;
        Expected expected;
        std::getline(fields, answer, '\t');
        std::getline(fields, expected.Outcome, '\t');
        for (size_t v = 0; v < kVerifierCount && std::getline(fields, mark, '\t'); ++v) {
            expected.MustBeSat[v] = mark == "sat";
        }
        verdicts[answer] = expected;
    }
    return verdicts;
}

void ForEach(size_t count, const std::function<void(size_t)>& work) { PelorinTest::ForEachIndex(count, work); }

/// Failures of many cases, gathered from the workers and reported once.
class Findings {
public:
    void Add(const std::string& what) {
        std::lock_guard<std::mutex> lock(Mutex);
        Items.push_back(what);
    }
    void Count(const std::string& key) {
        std::lock_guard<std::mutex> lock(Mutex);
        ++Counts[key];
    }
    size_t CountOf(const std::string& key) const { return Counts.count(key) ? Counts.at(key) : 0; }
    void Report(const char* title) const {
        std::cout << title << ":";
        for (const auto& count : Counts) {
            std::cout << " " << count.first << "=" << count.second;
        }
        std::cout << std::endl;
        std::ostringstream failures;
        for (size_t i = 0; i < Items.size() && i < 20; ++i) {
            failures << Items[i] << "\n";
        }
        EXPECT_TRUE(Items.empty()) << Items.size() << " failures, the first ones:\n" << failures.str();
    }

private:
    std::mutex Mutex;
    std::vector<std::string> Items;
    std::map<std::string, size_t> Counts;
};

/// cvc4 prints let bindings without their sort, (let ((_let_0 (f x))) ...), as SMT-LIB does;
/// the tool takes the sort of the bound term.
bool HasSortlessLet(const std::string& answer) {
    static const std::regex sortless(R"(\(let \(\([^\s()]+ \((?!BitVec |_ BitVec |Array ))");
    return std::regex_search(answer, sortless);
}

/// Cleaning drops what comes before the first tab of a line that begins with neither "(" nor ";", so
/// an indented comment holding a tab loses its ";" and the benchmark no longer parses.
bool CleaningBreaksAComment(const std::string& benchmark) {
    std::istringstream lines(benchmark);
    std::string line;
    while (std::getline(lines, line)) {
        size_t tab = line.find('\t');
        if (!line.empty() && line[0] != '(' && line[0] != ';' && tab != std::string::npos && line.find(';') < tab) {
            return true;
        }
    }
    return false;
}

// --- Answers taken apart, to build the mutations -------------------------------------------

/// The index just after the parenthesis that closes the one at open.
size_t Closing(const std::string& text, size_t open) {
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        depth += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
        if (depth == 0) {
            return i + 1;
        }
    }
    return std::string::npos;
}

/// A sort or term at from: a parenthesised expression or one token.
size_t ExpressionEnd(const std::string& text, size_t from) {
    if (text[from] == '(') {
        return Closing(text, from);
    }
    size_t end = text.find_first_of(" \t\n()", from);
    return end == std::string::npos ? text.size() : end;
}

size_t SkipBlanks(const std::string& text, size_t from) {
    size_t next = text.find_first_not_of(" \t\n", from);
    return next == std::string::npos ? text.size() : next;
}

/// "(define-fun NAME ARGS SORT BODY)" on one line of a capture.
struct Definition {
    std::string Prefix; ///< the capture's time stamp and tab
    std::string Name;
    std::string Args;
    std::string Sort;
    std::string Body;

    static bool Parse(const std::string& line, Definition& definition) {
        size_t start = line.find("(define-fun ");
        if (start == std::string::npos) {
            return false;
        }
        definition.Prefix = line.substr(0, start);
        size_t name = start + std::string("(define-fun ").size();
        size_t args = line.find(' ', name) + 1;
        size_t argsEnd = Closing(line, args);
        size_t sort = SkipBlanks(line, argsEnd);
        size_t sortEnd = ExpressionEnd(line, sort);
        size_t body = SkipBlanks(line, sortEnd);
        size_t close = line.rfind(')');
        if (args == 0 || argsEnd == std::string::npos || sortEnd == std::string::npos || close <= body) {
            return false;
        }
        definition.Name = line.substr(name, args - 1 - name);
        definition.Args = line.substr(args, argsEnd - args);
        definition.Sort = line.substr(sort, sortEnd - sort);
        definition.Body = line.substr(body, close - body);
        return true;
    }

    /// (name sort) pairs of the formal arguments.
    std::vector<std::pair<std::string, std::string>> Arguments() const {
        std::vector<std::pair<std::string, std::string>> result;
        for (size_t i = 1; i < Args.size(); ++i) {
            if (Args[i] != '(') {
                continue;
            }
            size_t end = Closing(Args, i);
            std::string inner = Args.substr(i + 1, end - i - 2);
            size_t blank = inner.find(' ');
            result.emplace_back(inner.substr(0, blank), inner.substr(blank + 1));
            i = end - 1;
        }
        return result;
    }

    std::string WithBody(const std::string& body) const {
        return Prefix + "(define-fun " + Name + " " + Args + " " + Sort + " " + body + ")";
    }
};

/// The lines of an answer file and the first definition in it.
struct Capture {
    std::vector<std::string> Lines;
    size_t DefinitionLine = 0;
    Definition First;

    bool Load(const std::string& path) {
        std::istringstream in(ReadFile(path));
        std::string line;
        bool found = false;
        while (std::getline(in, line)) {
            if (!found && Definition::Parse(line, First)) {
                DefinitionLine = Lines.size();
                found = true;
            }
            Lines.push_back(line);
        }
        return found;
    }

    /// The capture with the first definition replaced (or left out, for an empty text).
    std::string With(const std::string& replacement) const {
        std::string text;
        for (size_t i = 0; i < Lines.size(); ++i) {
            if (i != DefinitionLine) {
                text += Lines[i] + "\n";
            } else if (!replacement.empty()) {
                text += replacement + "\n";
            }
        }
        return text;
    }
};

/// The synth-fun or synth-inv command of the benchmark that declares name.
std::string SynthCommand(const std::string& benchmark, const std::string& name) {
    std::smatch match;
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    std::regex command(R"(\(\s*synth-(fun|inv)\s+)" + std::regex_replace(name, special, R"(\$&)") + R"([\s(])");
    if (!std::regex_search(benchmark, match, command)) {
        return "";
    }
    size_t start = static_cast<size_t>(match.position(0));
    size_t end = Closing(benchmark, start);
    return end == std::string::npos ? "" : benchmark.substr(start, end - start);
}

/// Whether a synth command gives a grammar: something parenthesised after its sorts.
bool HasGrammar(const std::string& command) {
    size_t name = SkipBlanks(command, command.find_first_of(" \t\n", command.find("synth-")));
    size_t args = SkipBlanks(command, ExpressionEnd(command, name));
    size_t next = SkipBlanks(command, Closing(command, args));
    if (command.find("synth-fun") != std::string::npos) {
        next = SkipBlanks(command, ExpressionEnd(command, next));
    }
    return next < command.size() && command[next] == '(';
}

std::set<std::string> Tokens(const std::string& text) {
    std::set<std::string> tokens;
    std::string token;
    for (char c : text + " ") {
        if (c == '(' || c == ')' || std::isspace(static_cast<unsigned char>(c))) {
            if (!token.empty()) {
                tokens.insert(token);
            }
            token.clear();
        } else {
            token += c;
        }
    }
    return tokens;
}

/// A well-sorted application around body whose operator the grammar does not offer, or "".
std::string OutsideGrammar(const std::string& sort, const std::string& body, const std::set<std::string>& grammar) {
    struct Wrap {
        const char* SortWord;
        const char* Operator;
        const char* Form; ///< @ stands for the body
    };
    static const Wrap wraps[] = {
        {"BitVec", "bvmul", "(bvmul @ @)"},
        {"BitVec", "bvudiv", "(bvudiv @ @)"},
        {"BitVec", "bvneg", "(bvneg @)"},
        {"BitVec", "bvnot", "(bvnot @)"},
        {"Int", "*", "(* @ 1)"},
        {"Int", "mod", "(mod @ 2)"},
        {"Int", "div", "(div @ 2)"},
        {"String", "str.replace", "(str.replace @ @ @)"},
        {"String", "str.substr", "(str.substr @ 0 1)"},
        {"String", "str.at", "(str.at @ 0)"},
        {"Bool", "xor", "(xor @ @)"},
        {"Bool", "=>", "(=> @ @)"},
        {"Bool", "not", "(not @)"},
    };
    for (const Wrap& wrap : wraps) {
        if (sort.find(wrap.SortWord) == std::string::npos || grammar.count(wrap.Operator) != 0) {
            continue;
        }
        std::string wrapped;
        for (const char* c = wrap.Form; *c != '\0'; ++c) {
            wrapped += *c == '@' ? body : std::string(1, *c);
        }
        return wrapped;
    }
    return "";
}

/// The answer's capture with its first definition, unless it has none or its benchmark does not
/// survive cleaning.
bool LoadReadable(const Pair& pair, Capture& capture) {
    return !CleaningBreaksAComment(ReadFile(kShared + "/" + pair.Benchmark)) &&
           capture.Load(kShared + "/" + pair.Answer);
}

class SolutionsTest : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kShared + "/solutions/pairs.tsv")) {
            GTEST_SKIP() << "no shared data at " << kShared;
        }
        Pairs = ReadPairs();
        ASSERT_FALSE(Pairs.empty());
    }

    std::vector<Pair> Pairs;
    WorkArea Work;
};

TEST_F(SolutionsTest, RealAnswersHaveTheirExpectedVerdicts) {
    if (!HaveVerifiers()) {
        GTEST_SKIP() << "z3, cvc4 or cvc5 is not installed";
    }
    // Every answer has its expected outcome; every query written is read by every verifier and
    // answered sat by those the fixture names, never unsat or an error by any. No readable
    // answer breaks its grammar. The likely exceptions were checked by hand: answers with
    // negative constants use only literals that their grammars list (-1 in "(Sign Int (0 1
    // -1))" and the like) or answer benchmarks without a grammar, and no answer writes a
    // constant as an application such as (- 1).
    const std::map<std::string, Expected> expectedVerdicts = ReadExpectedVerdicts();
    ASSERT_EQ(expectedVerdicts.size(), Pairs.size()) << "one expected verdict per answer of pairs.tsv";
    // Queries that some verifier finds slow go first, so that they overlap with the rest.
    auto quickVerifiers = [&](size_t i) {
        auto found = expectedVerdicts.find(Pairs[i].Answer);
        return found == expectedVerdicts.end() ? kVerifierCount
                                               : static_cast<size_t>(std::count(std::begin(found->second.MustBeSat),
                                                                                std::end(found->second.MustBeSat), true));
    };
    std::vector<size_t> order(Pairs.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return quickVerifiers(a) < quickVerifiers(b); });
    Findings findings;
    ForEach(order.size(), [&](size_t k) {
        const size_t i = order[k];
        const Pair& pair = Pairs[i];
        auto found = expectedVerdicts.find(pair.Answer);
        if (found == expectedVerdicts.end()) {
            findings.Add(pair.Answer + ": no expected verdict");
            return;
        }
        const Expected& expected = found->second;
        std::string answerPath = kShared + "/" + pair.Answer;
        PostProcessed run = PostProcess(Work.Dir(i), answerPath, kShared + "/" + pair.Benchmark);
        std::string outcome = OutcomeOf(run);
        findings.Count(outcome.substr(0, outcome.find(':')));
        if (outcome != expected.Outcome) {
            findings.Add(pair.Answer + ": " + outcome + ", expected " + expected.Outcome);
            return;
        }
        if (outcome != "adheres") {
            return;
        }
        std::vector<int> limits;
        bool anySat = false;
        for (bool mustBeSat : expected.MustBeSat) {
            limits.push_back(mustBeSat ? kSatCpuLimit : kOtherCpuLimit);
            anySat = anySat || mustBeSat;
        }
        if (!anySat) {
            findings.Add(pair.Answer + ": the fixture names no verifier that answers sat");
        }
        const bool sortless = HasSortlessLet(ReadFile(answerPath));
        std::vector<std::string> verdicts = VerifyAll(run.Dir, limits);
        for (size_t v = 0; v < kVerifierCount; ++v) {
            const std::string& verdict = verdicts[v];
            const std::string name = kVerifiers[v].Name;
            findings.Count(name + "-" + verdict.substr(0, verdict.find(':')));
            if (expected.MustBeSat[v] ? verdict != "sat"
                                      : verdict != "sat" && verdict != "unknown" && verdict != "timeout") {
                findings.Add(pair.Answer + ": " + name + " said " + verdict);
            }
            if (sortless && verdict == "sat") {
                findings.Count("sortless-let-sat-" + name);
            }
        }
    });
    findings.Report("real answers");
    // Answers with sortless lets are checked like every other answer above.
    EXPECT_GT(findings.CountOf("sortless-let-sat-z3"), 0u);
}

TEST_F(SolutionsTest, WrongAnswersToExamplesAreRefuted) {
    if (!HaveZ3()) {
        GTEST_SKIP() << "z3 is not installed";
    }
    // On a PBE benchmark the identity on an argument keeps to every grammar there and breaks
    // the examples, so the query must be unsatisfiable.
    Findings findings;
    ForEach(Pairs.size(), [&](size_t i) {
        const Pair& pair = Pairs[i];
        Capture capture;
        if (i % kMutationStride != 0 || pair.Benchmark.find("/PBE_") == std::string::npos ||
            !LoadReadable(pair, capture)) {
            return;
        }
        std::string identity;
        for (const auto& argument : capture.First.Arguments()) {
            if (argument.second == capture.First.Sort) {
                identity = argument.first;
                break;
            }
        }
        if (identity.empty()) {
            findings.Count("no-argument-of-the-result-sort");
            return;
        }
        fs::path dir = Work.Dir(i);
        fs::create_directories(dir);
        std::ofstream(dir / "answer.out") << capture.With(capture.First.WithBody(identity));
        PostProcessed run = PostProcess(dir, (dir / "answer.out").string(), kShared + "/" + pair.Benchmark);
        if (run.Line(0) != "adheres=true " || !run.HasQuery()) {
            findings.Add(pair.Answer + ": " + run.Stdout + run.Stderr);
            return;
        }
        std::string verdict = Verify(run.Dir);
        if (verdict == "unsat" || verdict == "unknown" || verdict == "timeout") {
            findings.Count(verdict);
        } else {
            findings.Add(pair.Answer + ": z3 said " + verdict + " on the identity");
        }
    });
    findings.Report("wrong answers");
    EXPECT_GT(findings.CountOf("unsat"), 100u);
}

TEST_F(SolutionsTest, OperatorsOutsideTheGrammarViolateIt) {
    Findings findings;
    ForEach(Pairs.size(), [&](size_t i) {
        const Pair& pair = Pairs[i];
        Capture capture;
        if (i % kMutationStride != 0 || !LoadReadable(pair, capture)) {
            return;
        }
        std::string command = SynthCommand(ReadFile(kShared + "/" + pair.Benchmark), capture.First.Name);
        if (command.empty()) {
            findings.Add(pair.Answer + ": no synth command for " + capture.First.Name);
            return;
        }
        if (!HasGrammar(command)) {
            findings.Count("no-grammar");
            return;
        }
        std::string wrapped = OutsideGrammar(capture.First.Sort, capture.First.Body, Tokens(command));
        if (wrapped.empty()) {
            findings.Count("grammar-has-every-operator");
            return;
        }
        fs::path dir = Work.Dir(i);
        fs::create_directories(dir);
        std::ofstream(dir / "answer.out") << capture.With(capture.First.WithBody(wrapped));
        PostProcessed run = PostProcess(dir, (dir / "answer.out").string(), kShared + "/" + pair.Benchmark);
        std::string details = run.Line(1);
        bool zeroSize = details.find("(" + capture.First.Name + " 0) ") != std::string::npos;
        if (run.Line(2) != "adheres=false" || run.Line(3) != "starexec-result=violates_grammar" || !zeroSize ||
            run.HasQuery()) {
            findings.Add(pair.Answer + " with " + wrapped.substr(0, 40) + ": " + run.Stdout + run.Stderr);
            return;
        }
        findings.Count("violates");
    });
    findings.Report("operators outside the grammar");
    EXPECT_GT(findings.CountOf("violates"), 100u);
}

TEST_F(SolutionsTest, MissingDefinitionsLeaveTheFunctionUnsolved) {
    Findings findings;
    ForEach(Pairs.size(), [&](size_t i) {
        const Pair& pair = Pairs[i];
        Capture capture;
        if (i % kMutationStride != 0 || !LoadReadable(pair, capture)) {
            return;
        }
        fs::path dir = Work.Dir(i);
        fs::create_directories(dir);
        std::ofstream(dir / "answer.out") << capture.With("");
        PostProcessed run = PostProcess(dir, (dir / "answer.out").string(), kShared + "/" + pair.Benchmark);
        bool missing = run.Line(1).find("(" + capture.First.Name + " -1) ") != std::string::npos;
        if (run.Line(2) != "adheres= n/a (not all solved)" || run.Line(3) != "starexec-result=unsolved" || !missing ||
            run.HasQuery()) {
            findings.Add(pair.Answer + ": " + run.Stdout + run.Stderr);
            return;
        }
        findings.Count("unsolved");
    });
    findings.Report("missing definitions");
    EXPECT_GT(findings.CountOf("unsolved"), 100u);
}

TEST(QueryVerdictsTest, DefinitionsThatNameDeclaredVariablesAreVerifiedSoundly) {
    if (!HaveVerifiers()) {
        GTEST_SKIP() << "z3, cvc4 or cvc5 is not installed";
    }
    // The definitions of the benchmark name its input n. The lucky invariant x = 0 holds only
    // while n is 0: with n bound as one constant, a verifier would pick 0 and answer sat. An
    // answer is a function of its own arguments: one that names n is not verified (had it n as a
    // parameter, the same n would serve a state and its successor).
    const std::string fixture = std::string(PELORIN_FIXTURES_DIR) + "/declared_variables/";
    const struct {
        const char* Answer;
        const char* Verdict;
    } cases[] = {{"right.out", "sat"}, {"lucky.out", "unsat"}, {"input.out", "error"}};
    WorkArea work;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        PostProcessed run = PostProcess(work.Dir(i), fixture + cases[i].Answer, fixture + "bench.sl");
        ASSERT_EQ(run.Line(0), "adheres=true ") << cases[i].Answer << ": " << run.Stdout << run.Stderr;
        ASSERT_TRUE(run.HasQuery()) << cases[i].Answer;
        std::vector<std::string> verdicts = VerifyAll(run.Dir, std::vector<int>(kVerifierCount, kSatCpuLimit));
        for (size_t v = 0; v < kVerifierCount; ++v) {
            EXPECT_EQ(verdicts[v].substr(0, verdicts[v].find(':')), cases[i].Verdict)
                << cases[i].Answer << " by " << kVerifiers[v].Name << ": " << verdicts[v];
        }
    }
}

} // namespace
