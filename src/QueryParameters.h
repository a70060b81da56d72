#pragma once

#include <memory>
#include <string>
#include <vector>

namespace PelorinParser {

class ASTCmd;
class InVisitor;
class SymbolTable;

/// The verification query's form of definitions whose bodies use declared variables (benchmarks
/// generated from Lustre programs use them as non-deterministic inputs). Printed as they are, the
/// variables would be unbound; bound as constants, a wrong answer could pass for one lucky value.
/// So such a definition takes the declared variables it uses, directly or through the functions
/// it calls, as trailing parameters of the same names and sorts; every call passes them, and each
/// constraint quantifies over the variables its calls reach. Answers are not given parameters: an
/// answer is a function of its own arguments, and one that names a declared variable stays unbound
/// for the verifier to reject.
class QueryParameters {
public:
    /// cmds and prefixes are the query's commands (answers in place of the functions to
    /// synthesise) and quantifier prefixes, index for index with facts.CollectedCmds; table
    /// resolves names in all of them. Commands that need no change stay the same objects, so a
    /// benchmark without such definitions keeps its query byte for byte. Throws when a variable
    /// cannot be passed because a local name hides it at a call.
    void Apply(SymbolTable& table, const InVisitor& facts, std::vector<const ASTCmd*>& cmds,
               std::vector<std::string>& prefixes);

private:
    std::vector<std::unique_ptr<ASTCmd>> Rewritten; ///< the changed commands that cmds points to
};

} // namespace PelorinParser
