#include "SygusGrmrChecker.h"

#include "ASTCmd.h"
#include "CheckedSolutions.h"
#include "GrammarVisitor.h"
#include "InVisitor.h"
#include "LogicSymbolLoader.h"
#include "OutputFile.h"
#include "PelorinParser.h"
#include "PelorinParserException.h"
#include "PrintLayout.h"
#include "PrintVisitor.h"
#include "QueryParameters.h"
#include "Saturating.h"
#include "SymbolTable.h"
#include "WorkFiles.h"

#include <cerrno>
#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace PelorinParser {

namespace {

struct Verdict {
    bool AllSolved = true;
    bool AllAdhere = true;
    int32_t TotalSize = 0;
    std::string Details;
};

/// The answer's size if it keeps to the grammar, else 0.
int32_t AnswerSize(SymbolTable& benchmark, const SynthFunCmd& fun, const FunDefCmd& answer) {
    RequireStartAxiom(fun);
    // The search only looks names and sorts up, so it can read the benchmark's table itself
    // rather than a copy, which would cost more than the search.
    GrammarVisitor grammar(std::cout, &benchmark, &fun, &answer);
    grammar.AdheresToGrammar(answer.Def.get());
    return grammar.Adheres ? grammar.NumMatched : 0;
}

/// Puts every answer in place of the function it answers (the last one wins) and checks each
/// against the function's grammar.
void CheckAnswers(SymbolTable& benchmark, const SymbolTable& answerTable, std::vector<const ASTCmd*>& cmds,
                  const std::vector<const FunDefCmd*>& answers, Verdict& verdict) {
    for (const ASTCmd*& cmd : cmds) {
        if (cmd->Kind != CMDKIND_SYNTHFUN) {
            continue;
        }
        const SynthFunCmd* fun = static_cast<const SynthFunCmd*>(cmd);
        bool answered = false;
        for (const FunDefCmd* answer : answers) {
            if (!AnswersFunction(answerTable, *answer, *fun)) {
                continue;
            }
            answered = true;
            cmd = answer;
            int32_t size = AnswerSize(benchmark, *fun, *answer);
            verdict.Details += '(' + fun->FunName + ' ' + std::to_string(size) + ") ";
            verdict.TotalSize = SaturatingAdd(verdict.TotalSize, size);
            if (size == 0) {
                verdict.AllAdhere = false;
            }
        }
        if (!answered) {
            verdict.Details += '(' + fun->FunName + " -1) ";
            verdict.AllSolved = false;
        }
    }
}

void PrintVerdict(const Verdict& verdict) {
    std::ostream& out = std::cout;
    if (verdict.AllSolved && verdict.AllAdhere) {
        out << "adheres=true " << std::endl;
    }
    out << "exprs-total-size=" << verdict.TotalSize << std::endl;
    out << "exprs-details=" << verdict.Details << std::endl;
    if (verdict.AllSolved && verdict.AllAdhere) {
        return;
    }
    if (verdict.AllSolved) {
        out << "adheres=false" << std::endl << "starexec-result=violates_grammar" << std::endl;
    } else {
        out << "adheres= n/a (not all solved)" << std::endl << "starexec-result=unsolved" << std::endl;
    }
}

/// The answers in place of the functions to synthesise and each constraint asserted under its
/// quantifier prefix, for a verifier to check.
void PrintQuery(std::ostream& query, const SymbolTable& benchmark, const InVisitor& facts,
                const std::vector<const ASTCmd*>& cmds, const std::vector<std::string>& prefixes,
                const CompiledText& compiled) {
    PrintVisitor printer(query, &benchmark, false, true, true);
    // Through the printer's own writer, which keeps the text in order: a formatted insertion
    // costs a sentry each, and a query has thousands of assertions for a benchmark of examples.
    RawWriter& raw = printer.Text();
    raw << facts.SetLogicText << '\n';
    size_t constraint = 0; // the constraints keep their order, and their kind where rewritten
    for (size_t i = 0; i < cmds.size(); ++i) {
        const ASTCmd* cmd = cmds[i];
        if (cmd->Kind != CMDKIND_CONSTRAINT) {
            cmd->Accept(&printer);
            continue;
        }
        const std::string& prefix = prefixes[i];
        raw << "(assert " << prefix;
        // The compile step printed most terms just as this printer would.
        const std::string_view printed = compiled.TermOf(constraint++, cmd);
        if (!printed.empty()) {
            raw << printed;
        } else {
            static_cast<const ConstraintCmd*>(cmd)->TheTerm->Accept(&printer);
        }
        raw << (prefix.empty() ? ")\n" : "))\n");
    }
    raw << "(check-sat)\n";
}

void WriteQuery(const SymbolTable& benchmark, const InVisitor& facts, const std::vector<const ASTCmd*>& cmds,
                const std::vector<std::string>& prefixes, const CompiledText& compiled) {
    OutputFile query(kQueryFile);
    PrintQuery(query.Stream(), benchmark, facts, cmds, prefixes, compiled);
    query.Commit();
}

/// Everything the report says, worked out before any of it is written.
struct Findings {
    Findings(std::unique_ptr<PelorinParser> compiled, CompiledText text)
        : Solutions(std::move(compiled)), Text(std::move(text)), Cmds(Solutions.Facts().CollectedCmds) {
        CheckAnswers(Solutions.Benchmark(), Solutions.AnswerTable(), Cmds, Solutions.Answers(), TheVerdict);
        if (Solved()) {
            Prefixes = Solutions.Facts().ForallPrefixes;
            Parameters.Apply(Solutions.AnswerTable(), Solutions.Facts(), Cmds, Prefixes);
        }
    }

    bool Solved() const { return TheVerdict.AllSolved && TheVerdict.AllAdhere; }

    CheckedSolutions Solutions;
    CompiledText Text; ///< what the compile step printed of the program kept, if kept
    std::vector<const ASTCmd*> Cmds; ///< the query's commands: answers in place of the functions
    Verdict TheVerdict;
    std::vector<std::string> Prefixes;
    QueryParameters Parameters;
};

/// The findings from the program that the benchmark was compiled from, where reading the work
/// file would give the same program, which saves a parse and a check. Error messages quote
/// locations, though, and those of the work file are the ones to report: on any error the
/// findings are made again from the work file, which raises it again with them.
std::unique_ptr<Findings> Find() {
    CompiledText text;
    std::unique_ptr<PelorinParser> compiled = CompileBenchmark(&text);
    if (compiled != nullptr) {
        try {
            const PelorinParser::FreeWhatIsDestroyed freed; // what a failure leaves is done with
            return std::make_unique<Findings>(std::move(compiled), std::move(text));
        } catch (const std::exception&) {
            // As the compile step leaves it for the work file's facade.
            LogicSymbolLoader::ResetRegistry();
        }
    }
    return std::make_unique<Findings>(nullptr, CompiledText());
}

void CheckSolutions() {
    std::unique_ptr<Findings> findings = Find();
    // The query first: a verdict must not be printed for a query that could not be written.
    if (findings->Solved()) {
        WriteQuery(findings->Solutions.Benchmark(), findings->Solutions.Facts(), findings->Cmds,
                   findings->Prefixes, findings->Text);
    }
    PrintVerdict(findings->TheVerdict);
}

} // namespace

void RemoveQueryFile() {
    // unlink, not remove: a directory of that name must be reported, never taken away.
    if (unlink(kQueryFile) != 0 && errno != ENOENT) {
        throw std::runtime_error(std::string("can not remove old query file \"") + kQueryFile + "\"\n");
    }
}

void SygusGrmrChecker() {
    try {
        CheckSolutions();
    } catch (const std::exception& e) {
        std::cout << "syntax-error={" << ErrorText(e) << "}" << std::endl;
    }
}

} // namespace PelorinParser
