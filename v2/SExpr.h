#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace PelorinParser {

/// One s-expression of solver output: an atom (its text as written) or a list. Expanded lets
/// share subterms, so nodes are shared and immutable; each knows the size and depth of the
/// tree it stands for, so a term that would grow too large is refused before it is built.
class SExpr {
public:
    using Ptr = std::shared_ptr<const SExpr>;

    static Ptr Atom(std::string text);
    static Ptr List(std::vector<Ptr> items);

    bool IsAtom() const { return !IsList; }
    bool IsAtom(const char* text) const { return !IsList && Text == text; }
    /// A list whose first item is the atom head.
    bool Heads(const char* head) const;

    const bool IsList;
    const std::string Text;
    const std::vector<Ptr> Items;
    /// Nodes of the tree, atoms and lists alike; saturates at the largest size_t.
    const size_t Size;
    /// 0 for an atom, else one more than the deepest item.
    const size_t Depth;

private:
    SExpr(bool isList, std::string text, std::vector<Ptr> items, size_t size, size_t depth);
};

/// Reads every s-expression of a SyGuS version-2 text (comments, string literals with doubled
/// quotes, |quoted| symbols). Throws a PelorinParserException for unbalanced parentheses,
/// an unterminated literal, or nesting deeper than maxDepth.
std::vector<SExpr::Ptr> ReadSExprs(const std::string& text, size_t maxDepth);

/// The text of an expression on one line, items separated by single spaces.
std::string ToText(const SExpr& expr);

} // namespace PelorinParser
