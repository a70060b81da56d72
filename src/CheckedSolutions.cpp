#include "CheckedSolutions.h"

#include "ASTCmd.h"
#include "InVisitor.h"
#include "OutVisitor.h"
#include "PelorinParser.h"
#include "PelorinParserException.h"
#include "SygusParser.h"
#include "SymbolTable.h"
#include "WorkFiles.h"

#include <algorithm>
#include <fstream>
#include <iostream>

namespace PelorinParser {

namespace {

/// Lets the answers be read as definitions of the names they answer.
void RemoveSynthFunctions(SymbolTable& table) {
    for (auto& scope : table.Scopes) {
        auto& bindings = scope->Bindings;
        for (auto it = bindings.begin(); it != bindings.end();) {
            if (it->second != nullptr && it->second->GetKind() == STENTRY_SYNTH_FUNCTION) {
                it = bindings.erase(it);
            } else {
                ++it;
            }
        }
    }
}

} // namespace

CheckedSolutions::CheckedSolutions() {
    std::ofstream(kCompiledBenchmark).close();
    {
        // The compiled file is all that is kept of this parse, and two more follow.
        const PelorinParser::FreeWhatIsDestroyed freed;
        // A benchmark that fails its checks ends the run here, before anything is reported.
        ParseAndPrint(kCleanedBenchmark, kCompiledBenchmark, true);
    }

    BenchmarkFacade = std::make_unique<PelorinParser>();
    (*BenchmarkFacade)(kCompiledBenchmark, false);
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
