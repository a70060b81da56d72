#pragma once

#include <memory>
#include <vector>

namespace PelorinParser {

class FunDefCmd;
class InVisitor;
class OutVisitor;
class PelorinParser;
class SymbolTable;
class SynthFunCmd;

/// A benchmark and a solver's answers read from the cleaned work files in the current
/// directory, as post-processing reads them: the benchmark compiled to core and checked, then the
/// answers checked against its declarations, with its functions to synthesise taken out of its
/// table so that the answers may define them. The first error leaves as an exception; a benchmark
/// without functions to synthesise is one.
class CheckedSolutions {
public:
    /// Compiles the cleaned benchmark into its work file, then reads that file.
    CheckedSolutions();
    /// Reads a benchmark that CompileBenchmark compiled: the program it kept, or the work file
    /// when it kept none.
    explicit CheckedSolutions(std::unique_ptr<PelorinParser> compiled);
    ~CheckedSolutions();
    CheckedSolutions(const CheckedSolutions&) = delete;
    CheckedSolutions& operator=(const CheckedSolutions&) = delete;

    /// The benchmark's table, without its functions to synthesise.
    SymbolTable& Benchmark() const;
    /// What the benchmark holds: its commands in order, quantifier prefixes, the logic.
    const InVisitor& Facts() const;
    /// The table the answers were read against; it resolves their sort names.
    SymbolTable& AnswerTable() const;
    /// The answers' define-fun commands, in the order of the file.
    const std::vector<const FunDefCmd*>& Answers() const;

private:
    void Read(std::unique_ptr<PelorinParser> compiled);

    std::unique_ptr<PelorinParser> BenchmarkFacade;
    std::unique_ptr<InVisitor> BenchmarkFacts;
    std::unique_ptr<PelorinParser> SolutionFacade;
    std::unique_ptr<OutVisitor> SolutionAnswers;
};

/// Compiles the cleaned benchmark into the work file, as the first step of CheckedSolutions()
/// does, and throws alike. Returns the checked tree and table that the file was printed from when
/// reading the file again would give the same program, locations aside; else null, with the
/// registry emptied as ParseAndPrint leaves it. Messages quote locations, which only the file
/// has: whoever uses the kept program reads the file after all once an error is to be reported.
std::unique_ptr<PelorinParser> CompileBenchmark();

/// Whether answer defines fun: same name, and the same kinds of result and argument sorts
/// (bit-vector widths are not compared). The table resolves the sort names of both.
bool AnswersFunction(const SymbolTable& table, const FunDefCmd& answer, const SynthFunCmd& fun);

/// Throws when fun has a grammar without the non-terminal "Start", where every check begins.
void RequireStartAxiom(const SynthFunCmd& fun);

} // namespace PelorinParser
