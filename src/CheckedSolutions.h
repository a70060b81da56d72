#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace PelorinParser {

class ASTCmd;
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

/// The text that CompileBenchmark wrote into the work file, with the place of each constraint's
/// term in it: the query asserts those terms, and where its printer would write a term alike (no
/// let, whose sorts and indentation differ there, and no negative numeral, which SMT-LIB writes
/// otherwise), it copies the text instead of printing the term a second time.
class CompiledText {
public:
    /// The term of the constraint printed as the index-th one, if cmd is that constraint and the
    /// query prints its term as the text has it; else empty.
    std::string_view TermOf(size_t index, const ASTCmd* cmd) const {
        if (index >= Constraints.size() || Constraints[index].Cmd != cmd || !Constraints[index].Reusable) {
            return std::string_view();
        }
        return std::string_view(Text).substr(Constraints[index].Begin, Constraints[index].Length);
    }

    struct Constraint {
        const ASTCmd* Cmd;
        size_t Begin;  ///< of the term, in Text
        size_t Length; ///< of the term
        bool Reusable;
    };
    std::string Text;
    std::vector<Constraint> Constraints; ///< in the order of the program
};

/// Compiles the cleaned benchmark into the work file, as the first step of CheckedSolutions()
/// does, and throws alike; with text given, also keeps what it wrote there (when the program is
/// kept). Returns the checked tree and table that the file was printed from when
/// reading the file again would give the same program, locations aside; else null, with the
/// registry emptied as ParseAndPrint leaves it. Messages quote locations, which only the file
/// has: whoever uses the kept program reads the file after all once an error is to be reported.
std::unique_ptr<PelorinParser> CompileBenchmark(CompiledText* text = nullptr);

/// Whether answer defines fun: same name, and the same kinds of result and argument sorts
/// (bit-vector widths are not compared). The table resolves the sort names of both.
bool AnswersFunction(const SymbolTable& table, const FunDefCmd& answer, const SynthFunCmd& fun);

/// Throws when fun has a grammar without the non-terminal "Start", where every check begins.
void RequireStartAxiom(const SynthFunCmd& fun);

} // namespace PelorinParser
