#include "CheckedSolutions.h"

#include "ASTCmd.h"
#include "InVisitor.h"
#include "LogicSymbolLoader.h"
#include "OutVisitor.h"
#include "PelorinParser.h"
#include "PelorinParserException.h"
#include "SygusParser.h"
#include "SymbolTable.h"
#include "WorkFiles.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PelorinParser {

namespace {

// Reading the compiled text back: what can make it differ from the program it was printed from.
// The printer writes every name, literal and written sort as the parser read it, and the check
// adds nothing to the tree but scopes and the sorts of let bindings written without one. Those
// come back as written sorts, which the check visits before the bound term instead of after it.
// Visiting a number sort, Bool, a bit-vector of a width every table registers, or a sort name
// has no effect; other sorts register their functions then. Invariant commands compile to other
// commands.

// The parse stack is bounded (kMaxParseStackEntries, 10000) and a written let sort adds to it.
// A level of terms or grammar terms takes at most seven entries, a command and its deepest sort a
// few hundred more: within this many levels the compiled text fits for certain.
constexpr int kMaxLevels = 1000;

bool LetSortReadsBack(const SortExpr* sort) {
    if (sort == nullptr) {
        return true;
    }
    switch (sort->Kind) {
    case SORTKIND_INT:
    case SORTKIND_BOOL:
    case SORTKIND_REAL:
    case SORTKIND_NAMED:
        return true;
    case SORTKIND_BV: {
        const uint32_t width = static_cast<const BVSortExpr*>(sort)->Size;
        return width >= 1 && width <= TheoryView::kSharedWidths;
    }
    default:
        return false;
    }
}

bool TermReadsBack(const Term& term, int level);

/// The arguments of an application at the level given, one level below it.
bool ArgumentsReadBack(const FunTerm& app, int level) {
    // An argument is a level deeper, whatever its kind.
    if (level >= kMaxLevels) {
        return app.Args.empty();
    }
    for (const TermUPtr& arg : app.Args) {
        // Most nodes are applications, names and literals: no switch, and no call for the last two.
        switch (arg->Kind) {
        case TERMKIND_FUN:
            if (!ArgumentsReadBack(static_cast<const FunTerm&>(*arg), level + 1)) {
                return false;
            }
            break;
        case TERMKIND_LET:
            if (!TermReadsBack(*arg, level + 1)) {
                return false;
            }
            break;
        case TERMKIND_LITERAL:
        case TERMKIND_SYMBOL:
            break;
        }
    }
    return true;
}

bool TermReadsBack(const Term& term, int level) {
    if (level > kMaxLevels) {
        return false;
    }
    switch (term.Kind) {
    case TERMKIND_FUN:
        return ArgumentsReadBack(static_cast<const FunTerm&>(term), level);
    case TERMKIND_LET: {
        const auto& let = static_cast<const LetTerm&>(term);
        for (const auto& binding : let.Bindings) {
            if (!LetSortReadsBack(binding->VarSort.get()) || !TermReadsBack(*binding->BoundToTerm, level + 2)) {
                return false;
            }
        }
        return TermReadsBack(*let.BoundInTerm, level + 1);
    }
    case TERMKIND_LITERAL:
    case TERMKIND_SYMBOL:
        break;
    }
    return true;
}

bool GTermReadsBack(const GTerm& gterm, int level) {
    if (level > kMaxLevels) {
        return false;
    }
    switch (gterm.Kind) {
    case GTERMKIND_FUN:
        for (const GTermUPtr& arg : static_cast<const FunGTerm&>(gterm).Args) {
            if (!GTermReadsBack(*arg, level + 1)) {
                return false;
            }
        }
        return true;
    case GTERMKIND_LET: {
        const auto& let = static_cast<const LetGTerm&>(gterm);
        for (const auto& binding : let.Bindings) {
            if (!GTermReadsBack(*binding->BoundToTerm, level + 2)) {
                return false;
            }
        }
        return GTermReadsBack(*let.BoundInTerm, level + 1);
    }
    default:
        break;
    }
    return true;
}

bool CommandReadsBack(const ASTCmd& cmd) {
    switch (cmd.Kind) {
    case CMDKIND_SYNTHINV:
    case CMDKIND_PRIMEDVARDECL:
    case CMDKIND_INVCONSTRAINT:
        return false;
    case CMDKIND_FUNDEF:
        return TermReadsBack(*static_cast<const FunDefCmd&>(cmd).Def, 1);
    case CMDKIND_CONSTRAINT:
        return TermReadsBack(*static_cast<const ConstraintCmd&>(cmd).TheTerm, 1);
    case CMDKIND_SYNTHFUN:
        for (const auto& rule : static_cast<const SynthFunCmd&>(cmd).GrammarRules) {
            for (const GTermUPtr& expansion : rule->Expansions) {
                if (!GTermReadsBack(*expansion, 2)) {
                    return false;
                }
            }
        }
        return true;
    default:
        break;
    }
    return true;
}

/// Whether the work file now holds just what was printed into it: a regular file, which the
/// parser can open. A link or a device is written in place and may read back otherwise (a link
/// to /dev/null reads as an empty benchmark).
bool WorkFileReadsBack() {
    struct stat info;
    if (lstat(kCompiledBenchmark, &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    FILE* file = std::fopen(kCompiledBenchmark, "r");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

/// Creates the work file, or empties it, before anything is compiled into it: a benchmark that
/// fails its checks leaves it empty. Errors are none of this step's business, as for the stream
/// this stands for, whose construction alone cost more than the call.
void TruncateCompiledBenchmark() {
    const int fd = open(kCompiledBenchmark, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd >= 0) {
        close(fd);
    }
}

/// Frees the compile step's tree and table, then empties the registry, as ParseAndPrint does.
void Discard(std::unique_ptr<PelorinParser> facade) {
    {
        const PelorinParser::FreeWhatIsDestroyed freed;
        facade.reset();
    }
    LogicSymbolLoader::ResetRegistry();
}

/// Lets the answers be read as definitions of the names they answer.
void RemoveSynthFunctions(SymbolTable& table) {
    for (size_t level = 0; level < table.ScopeCount(); ++level) {
        table.ScopeAt(level).EraseIf(
            [](const SymbolTableEntry* entry) { return entry != nullptr && entry->GetKind() == STENTRY_SYNTH_FUNCTION; });
    }
}

} // namespace

std::unique_ptr<PelorinParser> CompileBenchmark() {
    TruncateCompiledBenchmark();
    std::unique_ptr<PelorinParser> facade;
    bool readsBack = false;
    try {
        facade = std::make_unique<PelorinParser>();
        // A benchmark that fails its checks ends the run here, before anything is reported.
        (*facade)(kCleanedBenchmark, false);
        PrintProgram(*facade, kCompiledBenchmark, true);
        const auto& cmds = facade->GetProgram()->Cmds;
        readsBack = std::all_of(cmds.begin(), cmds.end(),
                                [](const std::unique_ptr<ASTCmd>& cmd) { return CommandReadsBack(*cmd); }) &&
                    WorkFileReadsBack();
    } catch (...) {
        Discard(std::move(facade));
        throw;
    }
    if (!readsBack) {
        Discard(std::move(facade));
    }
    return facade;
}

CheckedSolutions::CheckedSolutions() {
    TruncateCompiledBenchmark();
    {
        // The compiled file is all that is kept of this parse, and two more follow.
        const PelorinParser::FreeWhatIsDestroyed freed;
        // A benchmark that fails its checks ends the run here, before anything is reported.
        ParseAndPrint(kCleanedBenchmark, kCompiledBenchmark, true);
    }
    Read(nullptr);
}

CheckedSolutions::CheckedSolutions(std::unique_ptr<PelorinParser> compiled) {
    Read(std::move(compiled));
}

void CheckedSolutions::Read(std::unique_ptr<PelorinParser> compiled) {
    BenchmarkFacade = std::move(compiled);
    if (BenchmarkFacade == nullptr) {
        BenchmarkFacade = std::make_unique<PelorinParser>();
        (*BenchmarkFacade)(kCompiledBenchmark, false);
    }
    SymbolTable* benchmark = BenchmarkFacade->GetSymbolTable();
    BenchmarkFacts = std::make_unique<InVisitor>(std::cout, benchmark, CMPTRK_GENERAL);
    BenchmarkFacade->GetProgram()->Accept(BenchmarkFacts.get());

    RemoveSynthFunctions(*benchmark);
    SolutionFacade = std::make_unique<PelorinParser>(benchmark->Clone());
    (*SolutionFacade)(kCleanedSolverOutput, false);
    SolutionAnswers = std::make_unique<OutVisitor>(std::cout, SolutionFacade->GetSymbolTable());
    SolutionFacade->GetProgram()->Accept(SolutionAnswers.get());

    // Every answer would "adhere" to a benchmark without functions, and its query would be
    // just (check-sat): most likely a benchmark that was cut short, never a success.
    if (BenchmarkFacts->NumFunsToSynth == 0) {
        throw PelorinParserException("The benchmark has no function to synthesize.");
    }
}

CheckedSolutions::~CheckedSolutions() = default;

SymbolTable& CheckedSolutions::Benchmark() const {
    return *BenchmarkFacade->GetSymbolTable();
}

const InVisitor& CheckedSolutions::Facts() const {
    return *BenchmarkFacts;
}

SymbolTable& CheckedSolutions::AnswerTable() const {
    return *SolutionFacade->GetSymbolTable();
}

const std::vector<const FunDefCmd*>& CheckedSolutions::Answers() const {
    return SolutionAnswers->FunDefs;
}

bool AnswersFunction(const SymbolTable& table, const FunDefCmd& answer, const SynthFunCmd& fun) {
    auto kind = [&table](const SortExprUPtr& sort) { return table.ResolveSort(sort.get())->Kind; };
    if (answer.FunName != fun.FunName || kind(answer.RetSort) != kind(fun.RetSort) ||
        answer.Arguments.size() != fun.Arguments.size()) {
        return false;
    }
    for (size_t k = 0; k < fun.Arguments.size(); ++k) {
        if (kind(answer.Arguments[k]->Sort) != kind(fun.Arguments[k]->Sort)) {
            return false;
        }
    }
    return true;
}

void RequireStartAxiom(const SynthFunCmd& fun) {
    bool hasStart = std::any_of(fun.GrammarRules.begin(), fun.GrammarRules.end(),
                                [](const std::unique_ptr<NTDef>& rule) { return rule->Symbol == "Start"; });
    if (!fun.GrammarRules.empty() && !hasStart) {
        throw PelorinParserException("Grammar for function " + fun.FunName + " has no Start axiom.");
    }
}

} // namespace PelorinParser
