// pelorin-explain ANSWER BENCHMARK: reads both files as post-processing does, in the current
// directory, and prints one JSON line for every answer that leaves its grammar, saying where.

#include "ASTCmd.h"
#include "CheckedSolutions.h"
#include "Clean.h"
#include "GrammarVisitor.h"
#include "InVisitor.h"
#include "PelorinParserException.h"
#include "PrintVisitor.h"
#include "Term.h"
#include "ViolationFinder.h"
#include "WorkFiles.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

using namespace PelorinParser;

namespace {

std::string Printed(const Term* term) {
    std::ostringstream text;
    PrintVisitor printer(text, nullptr, false, false);
    term->Accept(&printer);
    return text.str();
}

void PrintViolation(const SynthFunCmd& fun, const GrammarViolation& violation) {
    nlohmann::json line = {
        {"function", fun.FunName},
        {"nonterminal", violation.NonTerminal},
        {"path", violation.Path},
        {"subterm", Printed(violation.Subterm)},
    };
    // Names are bytes as the files hold them; a stray non-UTF-8 byte must not end the run.
    std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
}

/// The cleaning's own message does not say which of the two files it could not open.
void CleanInput(const char* path, const char* cleaned) {
    try {
        clean(path, cleaned);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(path) + ": " + e.what());
    }
}

/// Every answer is checked as post-processing checks it: each function with all of its answers.
void ExplainAnswers(const CheckedSolutions& solutions) {
    for (const ASTCmd* cmd : solutions.Facts().CollectedCmds) {
        if (cmd->Kind != CMDKIND_SYNTHFUN) {
            continue;
        }
        const SynthFunCmd& fun = *static_cast<const SynthFunCmd*>(cmd);
        for (const FunDefCmd* answer : solutions.Answers()) {
            if (!AnswersFunction(solutions.AnswerTable(), *answer, fun)) {
                continue;
            }
            RequireStartAxiom(fun);
            GrammarVisitor grammar(std::cout, &solutions.Benchmark(), &fun, answer);
            if (grammar.AdheresToGrammar(answer->Def.get())) {
                continue;
            }
            PrintViolation(fun, ViolationFinder(grammar, fun).Find(answer->Def.get()));
        }
    }
}

int Run(const char* answerPath, const char* benchmarkPath) {
    try {
        CleanInput(answerPath, kCleanedSolverOutput);
        CleanInput(benchmarkPath, kCleanedBenchmark);
        CheckedSolutions solutions;
        ExplainAnswers(solutions);
        return 0;
    } catch (const std::exception& e) {
        std::string message = e.what();
        while (!message.empty() && message.back() == '\n') {
            message.pop_back();
        }
        std::cerr << "pelorin-explain: " << message << std::endl;
    } catch (const ProcessExit&) {
        // The front end has reported the syntax error or the unreadable file on standard error.
    }
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: pelorin-explain ANSWER BENCHMARK" << std::endl;
        return 1;
    }
    return Run(argv[1], argv[2]);
}
