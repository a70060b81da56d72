#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace PelorinParser {

class GrammarVisitor;
class GTerm;
class NTDef;
class SynthFunCmd;
class Term;

/// Where an answer leaves its grammar: the subterm that no alternative of the non-terminal it
/// had to match accepts, that non-terminal, and the argument positions leading to it from the root.
struct GrammarViolation {
    const Term* Subterm;
    std::string NonTerminal;
    std::vector<size_t> Path;
};

/// Finds the smallest subterm of a rejected answer that its grammar rejects. It follows, from
/// "Start", every alternative whose operator and arity fit the term (through non-terminals that
/// stand alone as an alternative, too), down to the first argument the grammar check rejects;
/// the subterm where no alternative fits any more is the culprit, the smallest over all such
/// alternatives (the first in grammar order on a tie). A let is not looked into.
class ViolationFinder {
public:
    /// The visitor must be built for fun and the answer; the finder asks it about subterms.
    ViolationFinder(GrammarVisitor& grammar, const SynthFunCmd& fun);

    /// For an answer body that the grammar rejects from "Start".
    GrammarViolation Find(const Term* body);

private:
    /// A violation before its path is known: a term node has one path from the root, found at
    /// the end, so that deep answers do not copy paths at every level.
    struct Culprit {
        const Term* Subterm;
        std::string NonTerminal;
    };

    bool Accepts(const Term* term, const GTerm* gterm);
    const NTDef* NonTerminal(const GTerm* gterm) const;
    /// Non-terminal first, then those it reaches through alternatives that are a non-terminal alone.
    std::vector<const NTDef*> Chain(const NTDef* nonTerminal) const;
    Culprit InNonTerminal(const Term* term, const NTDef* nonTerminal);
    /// For a term that gterm rejects, gterm being part of an alternative of nonTerminal.
    Culprit InGTerm(const Term* term, const GTerm* gterm, const std::string& nonTerminal);
    std::optional<Culprit> InArguments(const Term* term, const GTerm* gterm, const std::string& nonTerminal);
    /// The argument positions from body down to subterm, through the parents recorded on the way.
    std::vector<size_t> PathTo(const Term* body, const Term* subterm) const;

    GrammarVisitor& Grammar;
    const SynthFunCmd& Fun;
    /// A term's culprit depends on the non-terminal only; remembering it keeps grammars with many
    /// fitting alternatives from exploding.
    std::map<std::pair<const Term*, const NTDef*>, Culprit> Known;
    /// Argument to (application, position), for every argument looked into.
    std::map<const Term*, std::pair<const Term*, size_t>> Parents;
};

/// The number of term nodes, let bindings included: what "smallest" compares.
size_t TermSize(const Term* term);

} // namespace PelorinParser
