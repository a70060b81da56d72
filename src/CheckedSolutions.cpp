#include "CheckedSolutions.h"

#include "ASTCmd.h"
#include "InVisitor.h"
#include "LogicSymbolLoader.h"
#include "OutVisitor.h"
#include "OutputFile.h"
#include "PelorinParser.h"
#include "PelorinParserException.h"
#include "PrintLayout.h"
#include "PrintVisitor.h"
#include "SygusParser.h"
#include "SymbolTable.h"
#include "TreePrefetch.h"
#include "WorkFiles.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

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

bool TermReadsBack(const Term& term, int level, bool& plain);

/// Only a negative number prints otherwise in the query.
bool IsNegativeLiteral(const Term& literal) {
    const auto& text = static_cast<const LiteralTerm&>(literal).TheLiteral->LiteralString;
    return !text.empty() && text[0] == '-';
}

/// The arguments of an application at the level given, one level below it. plain turns false
/// at a let or a negative number among them, whose text the query prints otherwise.
bool ArgumentsReadBack(const FunTerm& app, int level, bool& plain) {
    FetchTreeAhead(&app);
    // An argument is a level deeper, whatever its kind.
    if (level >= kMaxLevels) {
        return app.Args.empty();
    }
    for (const TermUPtr& arg : app.Args) {
        // Most nodes are applications, names and literals: no switch, and no call for the last two.
        switch (arg->Kind) {
        case TERMKIND_FUN:
            if (!ArgumentsReadBack(static_cast<const FunTerm&>(*arg), level + 1, plain)) {
                return false;
            }
            break;
        case TERMKIND_LET:
            if (!TermReadsBack(*arg, level + 1, plain)) {
                return false;
            }
            break;
        case TERMKIND_LITERAL:
            if (IsNegativeLiteral(*arg)) {
                plain = false;
            }
            break;
        case TERMKIND_SYMBOL:
            break;
        }
    }
    return true;
}

bool TermReadsBack(const Term& term, int level, bool& plain) {
    if (level > kMaxLevels) {
        return false;
    }
    switch (term.Kind) {
    case TERMKIND_FUN:
        return ArgumentsReadBack(static_cast<const FunTerm&>(term), level, plain);
    case TERMKIND_LET: {
        plain = false;
        const auto& let = static_cast<const LetTerm&>(term);
        for (const auto& binding : let.Bindings) {
            if (!LetSortReadsBack(binding->VarSort.get()) ||
                !TermReadsBack(*binding->BoundToTerm, level + 2, plain)) {
                return false;
            }
        }
        return TermReadsBack(*let.BoundInTerm, level + 1, plain);
    }
    case TERMKIND_LITERAL:
        if (IsNegativeLiteral(term)) {
            plain = false;
        }
        break;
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

/// Whether the command reads back as it was; plain as for ArgumentsReadBack, for a constraint.
bool CommandReadsBack(const ASTCmd& cmd, bool& plain) {
    switch (cmd.Kind) {
    case CMDKIND_SYNTHINV:
    case CMDKIND_PRIMEDVARDECL:
    case CMDKIND_INVCONSTRAINT:
        return false;
    case CMDKIND_FUNDEF:
        return TermReadsBack(*static_cast<const FunDefCmd&>(cmd).Def, 1, plain);
    case CMDKIND_CONSTRAINT:
        return TermReadsBack(*static_cast<const ConstraintCmd&>(cmd).TheTerm, 1, plain);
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

/// Whether every command reads back as it was; marks the constraints of text whose terms the
/// query prints as text has them.
bool ProgramReadsBack(const Program& program, CompiledText* text) {
    size_t constraint = 0;
    for (const std::unique_ptr<ASTCmd>& cmd : program.Cmds) {
        bool plain = true;
        if (!CommandReadsBack(*cmd, plain)) {
            return false;
        }
        if (cmd->Kind == CMDKIND_CONSTRAINT && text != nullptr && constraint < text->Constraints.size()) {
            CompiledText::Constraint& printed = text->Constraints[constraint++];
            printed.Reusable = printed.Reusable && plain && printed.Cmd == cmd.get();
        }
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

/// The text of a stream, gathered in a string.
class StringSink : public std::streambuf {
public:
    explicit StringSink(std::string& text) : Text(text) {}

protected:
    std::streamsize xsputn(const char* text, std::streamsize size) override {
        Text.append(text, static_cast<size_t>(size));
        return size;
    }
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            Text.push_back(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }

private:
    std::string& Text;
};

/// PrintProgram's compiled text, kept in text with the place of each constraint's term. A work
/// file written in place, which a reader may follow line by line, is printed into directly, and
/// none of its text is kept.
void PrintCompiled(const PelorinParser& facade, CompiledText& text) {
    static constexpr std::string_view kOpen = "(constraint \n";
    static constexpr std::string_view kClose = "\n)\n\n";
    const Program* program = facade.GetProgram();
    OutputFile out(kCompiledBenchmark);
    if (!KeepsLinesBuffered(out.Stream())) {
        {
            PrintVisitor printer(out.Stream(), facade.GetSymbolTable(), true, false);
            program->Accept(&printer);
        }
        out.Commit();
        return;
    }
    // About the size of the benchmark: grown by doubling, the text would be copied about twice over.
    struct stat source;
    if (stat(kCleanedBenchmark, &source) == 0 && S_ISREG(source.st_mode) && source.st_size > 0 &&
        source.st_size < (off_t{1} << 30)) {
        const size_t size = static_cast<size_t>(source.st_size);
        text.Text.reserve(size + size / 4 + 4096);
    }
    text.Constraints.reserve(program->Cmds.size());
    StringSink sink(text.Text);
    {
        std::ostream stream(&sink);
        KeepLinesBuffered(stream);
        PrintVisitor printer(stream, facade.GetSymbolTable(), true, false);
        RawWriter& raw = printer.Text();
        // The text is all in Text after a drain; one after each constraint is also the one
        // before the next, and benchmarks of examples are thousands of constraints in a row.
        bool drained = false;
        for (const std::unique_ptr<ASTCmd>& cmd : program->Cmds) {
            if (cmd->Kind != CMDKIND_CONSTRAINT) {
                cmd->Accept(&printer);
                drained = false;
                continue;
            }
            if (!drained) {
                raw.Drain();
            }
            const size_t begin = text.Text.size();
            cmd->Accept(&printer);
            raw.Drain();
            drained = true;
            const std::string_view printed = std::string_view(text.Text).substr(begin);
            // The term alone, between the command's own text, which is checked to be where it is.
            const bool framed = printed.size() >= kOpen.size() + kClose.size() &&
                                printed.substr(0, kOpen.size()) == kOpen &&
                                printed.substr(printed.size() - kClose.size()) == kClose;
            text.Constraints.push_back({cmd.get(), begin + kOpen.size(),
                                        framed ? printed.size() - kOpen.size() - kClose.size() : 0, framed});
        }
    }
    out.Stream().write(text.Text.data(), static_cast<std::streamsize>(text.Text.size()));
    out.Commit();
}

} // namespace

std::unique_ptr<PelorinParser> CompileBenchmark(CompiledText* text) {
    TruncateCompiledBenchmark();
    std::unique_ptr<PelorinParser> facade;
    bool readsBack = false;
    try {
        facade = std::make_unique<PelorinParser>();
        // A benchmark that fails its checks ends the run here, before anything is reported.
        (*facade)(kCleanedBenchmark, false);
        if (text == nullptr) {
            PrintProgram(*facade, kCompiledBenchmark, true);
        } else {
            PrintCompiled(*facade, *text);
        }
        readsBack = ProgramReadsBack(*facade->GetProgram(), text) && WorkFileReadsBack();
    } catch (...) {
        Discard(std::move(facade));
        throw;
    }
    if (!readsBack) {
        Discard(std::move(facade));
    }
    if (facade == nullptr && text != nullptr) {
        *text = CompiledText();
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
