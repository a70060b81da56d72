/*
 * Narrows a function body that breaks its grammar down to a small subterm to blame, with the
 * nonterminal it fails and the argument path leading to it. The search starts at the Start rule
 * and descends through alternatives with the same operator and arity, asking the grammar visitor
 * at each argument whether it fits. On the way down it records each rejected argument's parent,
 * from which the path is rebuilt afterwards, and it remembers results per term and nonterminal.
 */
#include "ViolationFinder.h"

#include "ASTCmd.h"
#include "GTerm.h"
#include "GrammarVisitor.h"
#include "Term.h"

#include <algorithm>

namespace PelorinParser {

namespace {

/// Whether gterm could be the alternative that term was meant to follow: same operator, same arity.
bool SameOperator(const Term* term, const GTerm* gterm) {
    // Both kinds must be checked before the casts below, which are unchecked.
    if (term->Kind != TERMKIND_FUN || gterm->Kind != GTERMKIND_FUN) {
        return false;
    }
    const FunTerm* fun = static_cast<const FunTerm*>(term);
    const FunGTerm* gfun = static_cast<const FunGTerm*>(gterm);
    return fun->FunName == gfun->FunName && fun->Args.size() == gfun->Args.size();
}

} // namespace

// Counts the nodes of a term, a let contributing itself, its body and its bound terms: (+ x 1) has
// size 3. Used to prefer the smaller of two culprits.
size_t TermSize(const Term* term) {
    size_t size = 1;
    if (term->Kind == TERMKIND_FUN) {
        for (const TermUPtr& arg : static_cast<const FunTerm*>(term)->Args) {
            size += TermSize(arg.get());
        }
    } else if (term->Kind == TERMKIND_LET) {
        const LetTerm* let = static_cast<const LetTerm*>(term);
        size += TermSize(let->BoundInTerm.get());
        for (const auto& binding : let->Bindings) {
            size += TermSize(binding->BoundToTerm.get());
        }
    }
    return size;
}

ViolationFinder::ViolationFinder(GrammarVisitor& grammar, const SynthFunCmd& fun) : Grammar(grammar), Fun(fun) {}

// Meant for a body the grammar has rejected: one that fits would still be returned as its own
// culprit. Without a Start rule the whole body is blamed, with an empty path.
GrammarViolation ViolationFinder::Find(const Term* body) {
    const NTDef* start = nullptr;
    for (const auto& rule : Fun.GrammarRules) {
        if (rule->Symbol == "Start") {
            start = rule.get();
            break;
        }
    }
    if (start == nullptr) {
        return {body, "Start", {}};
    }
    Culprit culprit = InNonTerminal(body, start);
    return {culprit.Subterm, culprit.NonTerminal, PathTo(body, culprit.Subterm)};
}

// Climbs from the subterm to the body, so the indices come out innermost first and are reversed.
// Path {1, 0} means the first argument of the body's second argument. Every term on the way needs
// an entry in Parents, or at() throws.
std::vector<size_t> ViolationFinder::PathTo(const Term* body, const Term* subterm) const {
    std::vector<size_t> path;
    for (const Term* at = subterm; at != body;) {
        const auto& parent = Parents.at(at);
        path.push_back(parent.second);
        at = parent.first;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// Overwrites the visitor's current grammar term and does not restore it, so each check has to set
// its own.
bool ViolationFinder::Accepts(const Term* term, const GTerm* gterm) {
    Grammar.CurGTerm = gterm;
    return Grammar.AdheresToGrammar(term);
}

// Null for anything but a symbol that names a rule.
const NTDef* ViolationFinder::NonTerminal(const GTerm* gterm) const {
    if (gterm->Kind != GTERMKIND_SYMBOL) {
        return nullptr;
    }
    const std::string& symbol = static_cast<const SymbolGTerm*>(gterm)->TheSymbol;
    for (const auto& rule : Fun.GrammarRules) {
        if (rule->Symbol == symbol) {
            return rule.get();
        }
    }
    return nullptr;
}

std::vector<const NTDef*> ViolationFinder::Chain(const NTDef* nonTerminal) const {
    std::vector<const NTDef*> chain{nonTerminal};
    // Walks by index because push_back may reallocate the vector. Skipping those already listed
    // makes cycles end: with Start -> A and A -> B | Start the chain is Start, A, B.
    for (size_t next = 0; next < chain.size(); ++next) {
        for (const GTermUPtr& expansion : chain[next]->Expansions) {
            const NTDef* alone = NonTerminal(expansion.get());
            if (alone != nullptr && std::find(chain.begin(), chain.end(), alone) == chain.end()) {
                chain.push_back(alone);
            }
        }
    }
    return chain;
}

ViolationFinder::Culprit ViolationFinder::InNonTerminal(const Term* term, const NTDef* nonTerminal) {
    auto known = Known.find({term, nonTerminal});
    if (known != Known.end()) {
        return known->second;
    }
    std::optional<Culprit> best;
    for (const NTDef* reached : Chain(nonTerminal)) {
        for (const GTermUPtr& expansion : reached->Expansions) {
            if (!SameOperator(term, expansion.get())) {
                continue;
            }
            std::optional<Culprit> below = InArguments(term, expansion.get(), reached->Symbol);
            // Keeps the smallest culprit over all alternatives, as the one nearest to fitting; on
            // a tie the earlier alternative stays.
            if (below && (!best || TermSize(below->Subterm) < TermSize(best->Subterm))) {
                best = below;
            }
        }
    }
    // With no usable alternative the term itself is blamed, under the nonterminal asked for rather
    // than one reached through the chain.
    Culprit found = best ? *best : Culprit{term, nonTerminal->Symbol};
    Known.emplace(std::make_pair(term, nonTerminal), found);
    return found;
}

// A symbol naming a rule restarts the search there; an operator written inline is followed
// argument by argument and keeps the enclosing nonterminal's name.
ViolationFinder::Culprit ViolationFinder::InGTerm(const Term* term, const GTerm* gterm,
                                                  const std::string& nonTerminal) {
    if (const NTDef* inner = NonTerminal(gterm)) {
        return InNonTerminal(term, inner);
    }
    if (SameOperator(term, gterm)) {
        if (std::optional<Culprit> below = InArguments(term, gterm, nonTerminal)) {
            return *below;
        }
    }
    return {term, nonTerminal};
}

// Callers must have checked SameOperator, which makes both casts valid and gargs as long as args.
std::optional<ViolationFinder::Culprit> ViolationFinder::InArguments(const Term* term, const GTerm* gterm,
                                                                     const std::string& nonTerminal) {
    const auto& args = static_cast<const FunTerm*>(term)->Args;
    const auto& gargs = static_cast<const FunGTerm*>(gterm)->Args;
    // The check matches arguments in order and stops at the first it rejects; so does this.
    for (size_t i = 0; i < args.size(); ++i) {
        if (!Accepts(args[i].get(), gargs[i].get())) {
            // Recorded before descending, so the chain up to the body is complete for any culprit
            // below. Trying another alternative writes the same entry again, since an argument has
            // one parent and one place.
            Parents[args[i].get()] = {term, i};
            return InGTerm(args[i].get(), gargs[i].get(), nonTerminal);
        }
    }
    // Each argument on its own fits; only a let's effect on variable names can cause this.
    return std::nullopt;
}

} // namespace PelorinParser
