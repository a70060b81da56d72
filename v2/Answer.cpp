/*
 * Turns a version-2 solver's answers into version-1 define-funs and decides for each function
 * whether the lets in its answer stay or are expanded. ConvertAnswer drives the work: it cleans
 * the input, collects the functions whose grammars offer lets, tries their answers with lets kept,
 * and expands those that fail the grammar. V1AnswerText does the translation, reading
 * s-expressions and running a BodyTranslator on each body. The grammar test changes the process's
 * current directory while it runs, so relative paths mean something else until it returns.
 */
#include "Answer.h"

#include "ASTCmd.h"
#include "CheckedSolutions.h"
#include "Clean.h"
#include "GrammarVisitor.h"
#include "InVisitor.h"
#include "LogicSymbolLoader.h"
#include "OutputFile.h"
#include "PelorinParser.h"
#include "PelorinParserException.h"
#include "SExpr.h"
#include "V2Names.h"
#include "WorkFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>
#include <vector>

namespace PelorinParser {

namespace {

// Accepts digits with at most one point that has digits on both sides: 12 and 3.5 pass, while 5.
// and .5 and 1.2.3 and -5 fail.
bool IsNumeral(const std::string& text) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    size_t dot = text.find('.');
    auto digits = [&text](size_t from, size_t to) {
        // The from < to test matters because all_of is true for an empty range, which would let
        // "5." through.
        return from < to && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                                        text.begin() + static_cast<std::ptrdiff_t>(to),
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    };
    return dot == std::string::npos ? digits(0, text.size()) : digits(0, dot) && digits(dot + 1, text.size());
}

using Env = std::map<std::string, SExpr::Ptr>;

/// Rewrites one answer body into version-1 terms.
class BodyTranslator {
public:
    BodyTranslator(const std::string& funName, bool expandLets, const AnswerLimits& limits)
        : FunName(funName), ExpandLets(expandLets), Limits(limits) {}

    // Works bottom-up. Terms in env are already translated, so a bound name is replaced by its
    // term without a second pass, and several uses share one node instead of copying it.
    SExpr::Ptr Translate(const SExpr::Ptr& expr, const Env& env) const {
        if (expr->IsAtom()) {
            auto bound = env.find(expr->Text);
            return bound != env.end() ? bound->second : SExpr::Atom(V1Name(expr->Text));
        }
        const auto& items = expr->Items;
        // (- 5) becomes the atom -5. (- x) and (- 3 4) don't match and go through the general case
        // below.
        if (items.size() == 2 && items[0]->IsAtom("-") && items[1]->IsAtom() && IsNumeral(items[1]->Text)) {
            return SExpr::Atom("-" + items[1]->Text);
        }
        // When lets are kept, a let is rewritten like any other list. The env is then empty, so a
        // variable gets the same V1Name treatment where it is bound and where it is used, and the
        // two still match.
        if (ExpandLets && items.size() == 3 && items[0]->IsAtom("let") && items[1]->IsList) {
            return Checked(ExpandLet(*items[1], items[2], env));
        }
        std::vector<SExpr::Ptr> translated;
        translated.reserve(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            // A function's name is never a let variable, but may be a renamed strings function.
            translated.push_back(i == 0 && items[0]->IsAtom() ? SExpr::Atom(V1Name(items[0]->Text))
                                                               : Translate(items[i], env));
        }
        // Checking each list as it is built stops the growth at the first one past a limit, long
        // before the whole body is put together.
        return Checked(SExpr::List(std::move(translated)));
    }

private:
    /// Bound terms are read in the scope outside the let, as lets bind in parallel.
    SExpr::Ptr ExpandLet(const SExpr& bindings, const SExpr::Ptr& body, const Env& env) const {
        // A copy, so that inner names hide outer ones only within this body. In (let ((x 1)) (let
        // ((x 2) (y x)) (+ x y))) the term of y is read with the outer x, giving (+ 2 1).
        Env inner = env;
        for (const auto& binding : bindings.Items) {
            if (!binding->IsList || binding->Items.size() != 2 || !binding->Items[0]->IsAtom()) {
                throw PelorinParserException("The answer for " + FunName + " holds a malformed let binding: " +
                                             ToText(*binding) + ".");
            }
            // A name bound twice in one let takes its last term.
            inner[binding->Items[0]->Text] = Translate(binding->Items[1], env);
        }
        return Translate(body, inner);
    }

    // Size counts a shared subterm once per use. With nested lets that each bind (+ v v) of the
    // variable before, sizes run 4, 10, 22 and so on, and the 19th reaches 1572862, past the
    // default of 1000000 nodes, though the text is short.
    SExpr::Ptr Checked(SExpr::Ptr expr) const {
        if (expr->Size > Limits.MaxNodes || expr->Depth > Limits.MaxDepth) {
            throw PelorinParserException("The answer for " + FunName + " grows past " +
                                         std::to_string(Limits.MaxNodes) + " nodes or " +
                                         std::to_string(Limits.MaxDepth) + " levels when its lets are expanded.");
        }
        return expr;
    }

    // The name and the limits are held by reference and must outlive the translator; V1AnswerText
    // keeps both alive around it.
    const std::string& FunName;
    const bool ExpandLets;
    const AnswerLimits& Limits;
};

// The five items are the keyword, name, parameters, sort and body. V1AnswerText indexes items 1 to
// 4 without checking again, so it relies on this count.
bool IsDefineFun(const SExpr::Ptr& expr) { return expr->Heads("define-fun") && expr->Items.size() == 5; }

/// The define-funs of the output: at the top level (version 1) or in one list (version 2).
std::vector<SExpr::Ptr> Answers(const std::vector<SExpr::Ptr>& exprs) {
    std::vector<SExpr::Ptr> answers;
    // An atom such as sat matches neither case and is dropped. So is a list in which even one item
    // is not a define-fun.
    for (const SExpr::Ptr& expr : exprs) {
        if (IsDefineFun(expr)) {
            answers.push_back(expr);
        } else if (expr->IsList && !expr->Items.empty() &&
                   std::all_of(expr->Items.begin(), expr->Items.end(), IsDefineFun)) {
            answers.insert(answers.end(), expr->Items.begin(), expr->Items.end());
        }
    }
    return answers;
}

bool HasLet(const GTerm& term) {
    if (term.Kind == GTERMKIND_LET) {
        return true;
    }
    if (term.Kind == GTERMKIND_FUN) {
        // The Kind test above is what makes this cast valid.
        const auto& args = static_cast<const FunGTerm&>(term).Args;
        return std::any_of(args.begin(), args.end(), [](const GTermUPtr& arg) { return HasLet(*arg); });
    }
    return false;
}

bool OffersLets(const Grammar& rules) {
    return std::any_of(rules.begin(), rules.end(), [](const std::unique_ptr<NTDef>& rule) {
        return std::any_of(rule->Expansions.begin(), rule->Expansions.end(),
                           [](const GTermUPtr& term) { return HasLet(*term); });
    });
}

/// The input without what the cluster's capture added, through the same cleaning as pelorin's.
std::string CleanedText(const std::string& inputPath) {
    // mkstemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char temp[] = "/tmp/pelorin-v2-answer-XXXXXX";
    const int fd = ::mkstemp(temp);
    if (fd < 0) {
        throw PelorinParserException("Could not create a temporary file for the cleaned answer.");
    }
    ::close(fd);
    // Declared before the stream, so the stream is closed first and the file removed after it,
    // also when clean throws.
    struct Remove {
        const char* Path;
        ~Remove() { std::remove(Path); }
    } remove{temp};
    clean(inputPath.c_str(), temp);
    std::ifstream in(temp, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A private temporary directory made the current one for the life of the object: the
/// post-processing library works on fixed file names in the current directory.
class WorkDirectory {
public:
    WorkDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pelorin-v2-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw PelorinParserException("Could not create a temporary directory to check the answers in.");
        }
        Path = pattern;
        // The old directory is kept as an open descriptor, so the way back doesn't depend on its
        // path.
        Previous = ::open(".", O_RDONLY | O_DIRECTORY);
        if (Previous < 0 || ::chdir(Path.c_str()) != 0) {
            // A constructor that throws gets no destructor call, so the directory and descriptor
            // are released by hand.
            Remove();
            throw PelorinParserException("Could not enter a temporary directory to check the answers in.");
        }
    }
    ~WorkDirectory() {
        // Leaves the directory before deleting it. A failure is only printed, because a destructor
        // must not throw.
        if (::fchdir(Previous) != 0) {
            std::cerr << "pelorin-v2: could not return to the working directory" << std::endl;
        }
        Remove();
    }
    WorkDirectory(const WorkDirectory&) = delete;
    WorkDirectory& operator=(const WorkDirectory&) = delete;

private:
    void Remove() {
        if (Previous >= 0) {
            ::close(Previous);
        }
        // The error_code overload reports failure without throwing, which the destructor needs.
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }

    std::string Path;
    int Previous = -1;
};

/// Of the functions in candidates, those whose answer in answerText, read and matched as
/// post-processing does, does not keep to its grammar. Answers that cannot be read as written
/// count as outside for every candidate.
std::set<std::string> OutsideGrammar(const std::string& benchmarkPath, const std::string& answerText,
                                     const std::set<std::string>& candidates) {
    // Made absolute before WorkDirectory changes the current directory; a relative path would no
    // longer lead to the benchmark afterwards.
    const std::string benchmark = std::filesystem::absolute(benchmarkPath).string();
    const RegistryReset reset; // declared first: runs after everything below is gone
    const WorkDirectory work;
    // The directory is set up outside the try, so a failure there reaches the caller, while a
    // failure in here only makes the candidates count as outside.
    try {
        clean(benchmark.c_str(), kCleanedBenchmark);
        std::ofstream(kCleanedSolverOutput, std::ios::binary) << answerText;
        const CheckedSolutions solutions;
        // Starts with every candidate and erases a name once one matching answer keeps to the
        // grammar, so a function without an answer stays in the set.
        std::set<std::string> outside = candidates;
        for (const ASTCmd* cmd : solutions.Facts().CollectedCmds) {
            if (cmd->Kind != CMDKIND_SYNTHFUN || candidates.count(static_cast<const SynthFunCmd*>(cmd)->FunName) == 0) {
                continue;
            }
            const SynthFunCmd& fun = *static_cast<const SynthFunCmd*>(cmd);
            RequireStartAxiom(fun);
            for (const FunDefCmd* answer : solutions.Answers()) {
                if (!AnswersFunction(solutions.AnswerTable(), *answer, fun)) {
                    continue;
                }
                GrammarVisitor grammar(std::cout, &solutions.Benchmark(), &fun, answer);
                if (grammar.AdheresToGrammar(answer->Def.get())) {
                    outside.erase(fun.FunName);
                }
            }
        }
        return outside;
    } catch (const std::exception&) {
        return candidates;
    }
}

} // namespace

std::string V1AnswerText(const std::string& v2Text, const std::set<std::string>& keepLets,
                         const AnswerLimits& limits) {
    std::string out;
    for (const SExpr::Ptr& answer : Answers(ReadSExprs(v2Text, limits.MaxDepth))) {
        const auto& items = answer->Items;
        const std::string name = items[1]->IsAtom() ? items[1]->Text : ToText(*items[1]);
        BodyTranslator translator(name, keepLets.count(name) == 0, limits);
        SExpr::Ptr body = translator.Translate(items[4], Env());
        // Only the body is translated; the name, parameters and sort are written as they were
        // read.
        out += "(define-fun " + name + " " + ToText(*items[2]) + " " + ToText(*items[3]) + "\n    " + ToText(*body) +
               ")\n";
    }
    return out;
}

std::set<std::string> FunctionsWithLetGrammars(const std::string& benchmarkPath) {
    const RegistryReset reset; // declared first: runs after the facade is gone
    PelorinParser facade;
    facade(benchmarkPath, false);
    std::set<std::string> names;
    for (const auto& cmd : facade.GetProgram()->Cmds) {
        // The two commands are separate classes, so Kind has to be tested before each cast.
        if (cmd->Kind == CMDKIND_SYNTHFUN && OffersLets(static_cast<const SynthFunCmd&>(*cmd).GrammarRules)) {
            names.insert(static_cast<const SynthFunCmd&>(*cmd).FunName);
        } else if (cmd->Kind == CMDKIND_SYNTHINV && OffersLets(static_cast<const SynthInvCmd&>(*cmd).GrammarRules)) {
            names.insert(static_cast<const SynthInvCmd&>(*cmd).FunName);
        }
    }
    return names;
}

void ConvertAnswer(const std::string& inputPath, const std::string& outputPath, const std::string& benchmarkPath) {
    const std::string v2Text = CleanedText(inputPath);
    std::set<std::string> keepLets;
    // With an empty benchmark path keepLets stays empty, and every let is expanded.
    if (!benchmarkPath.empty()) {
        keepLets = FunctionsWithLetGrammars(benchmarkPath);
    }
    // A grammar with let alternatives is matched as written first; what does not keep to it
    // that way is expanded like every other answer.
    if (!keepLets.empty()) {
        // The loop runs over the returned set, not over keepLets, so erasing inside it is valid.
        for (const std::string& name : OutsideGrammar(benchmarkPath, V1AnswerText(v2Text, keepLets), keepLets)) {
            keepLets.erase(name);
        }
    }
    // Translated in full before the OutputFile is made, so an answer past the limits throws before
    // any output is begun.
    const std::string text = V1AnswerText(v2Text, keepLets);
    OutputFile out(outputPath);
    out.Stream() << text;
    out.Commit();
}

} // namespace PelorinParser
