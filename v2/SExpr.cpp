/*
 * Reads solver output into trees of atoms and lists and writes such trees back as text. A Reader
 * moves one position forward through the buffer, and lists are built from their finished items.
 * Each node stores the size and depth worked out from its children when it is made, so a caller
 * can tell how large a tree with shared parts would be without walking it.
 */
#include "SExpr.h"

#include "PelorinParserException.h"

#include <algorithm>
#include <limits>

namespace PelorinParser {

namespace {

size_t SaturatingAdd(size_t a, size_t b) {
    // Compares with max - b, which can't wrap as a + b could. Sharing can double sizes again and
    // again, and a wrapped sum would look small to a limit check.
    return a > std::numeric_limits<size_t>::max() - b ? std::numeric_limits<size_t>::max() : a + b;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

/// Reads by recursive descent over one buffer; nesting is bounded, so is the recursion.
class Reader {
public:
    Reader(const std::string& text, size_t maxDepth) : Text(text), MaxDepth(maxDepth) {}

    std::vector<SExpr::Ptr> ReadAll() {
        std::vector<SExpr::Ptr> exprs;
        // A true result means Pos stands on a character that is neither blank nor the start of a
        // comment, which ReadOne needs.
        while (SkipSpace()) {
            exprs.push_back(ReadOne(0));
        }
        return exprs;
    }

private:
    /// Skips blanks and comments; false at the end of the text.
    bool SkipSpace() {
        while (Pos < Text.size()) {
            if (IsSpace(Text[Pos])) {
                ++Pos;
            } else if (Text[Pos] == ';') {
                size_t end = Text.find('\n', Pos);
                Pos = end == std::string::npos ? Text.size() : end + 1;
            } else {
                return true;
            }
        }
        return false;
    }

    SExpr::Ptr ReadOne(size_t depth) {
        const char c = Text[Pos];
        if (c == ')') {
            Fail("Unbalanced \")\"");
        }
        if (c != '(') {
            return SExpr::Atom(ReadAtom());
        }
        // The outermost list has depth 0 and atoms aren't counted: with a limit of 2, ((a)) is
        // read and (((a))) fails at its third parenthesis.
        if (depth >= MaxDepth) {
            Fail("Nesting deeper than " + std::to_string(MaxDepth) + " levels");
        }
        ++Pos;
        std::vector<SExpr::Ptr> items;
        while (true) {
            if (!SkipSpace()) {
                Fail("Missing \")\" at the end of the text");
            }
            if (Text[Pos] == ')') {
                ++Pos;
                return SExpr::List(std::move(items));
            }
            items.push_back(ReadOne(depth + 1));
        }
    }

    // Quotes and bars stay part of the atom's text, so ToText can write it back unchanged.
    std::string ReadAtom() {
        const size_t start = Pos;
        const char c = Text[Pos];
        if (c == '"') {
            // "" inside a string literal is one quote character.
            ++Pos;
            while (true) {
                size_t close = Text.find('"', Pos);
                if (close == std::string::npos) {
                    Fail("Unterminated string literal");
                }
                Pos = close + 1;
                // A quote right after the closing one means the literal goes on: "a""b" is read as
                // a single atom.
                if (Pos >= Text.size() || Text[Pos] != '"') {
                    break;
                }
                ++Pos;
            }
        } else if (c == '|') {
            size_t close = Text.find('|', Pos + 1);
            if (close == std::string::npos) {
                Fail("Unterminated quoted symbol");
            }
            Pos = close + 1;
        } else {
            // At least one character is taken here, since the callers and branches above rule out
            // the stop characters at the start, so reading moves on.
            while (Pos < Text.size() && !IsSpace(Text[Pos]) && Text[Pos] != '(' && Text[Pos] != ')' &&
                   Text[Pos] != ';' && Text[Pos] != '"') {
                ++Pos;
            }
        }
        return Text.substr(start, Pos - start);
    }

    [[noreturn]] void Fail(const std::string& what) const {
        throw PelorinParserException(what + " in the solver output, at byte " + std::to_string(Pos) + ".");
    }

    const std::string& Text;
    const size_t MaxDepth;
    size_t Pos = 0;
};

void AppendText(const SExpr& expr, std::string& out) {
    if (expr.IsAtom()) {
        out += expr.Text;
        return;
    }
    out += '(';
    // Empty before the first item, so a list prints as (a b) with no space inside the parentheses.
    const char* separator = "";
    for (const auto& item : expr.Items) {
        out += separator;
        AppendText(*item, out);
        separator = " ";
    }
    out += ')';
}

} // namespace

SExpr::SExpr(bool isList, std::string text, std::vector<Ptr> items, size_t size, size_t depth)
    : IsList(isList), Text(std::move(text)), Items(std::move(items)), Size(size), Depth(depth) {}

SExpr::Ptr SExpr::Atom(std::string text) { return Ptr(new SExpr(false, std::move(text), {}, 1, 0)); }

SExpr::Ptr SExpr::List(std::vector<Ptr> items) {
    // The list counts itself. (g y) has size 3 and depth 1, so (f x (g y)) has size 6 and depth 2,
    // and () has size 1 and depth 1.
    size_t size = 1;
    size_t depth = 0;
    for (const Ptr& item : items) {
        size = SaturatingAdd(size, item->Size);
        depth = std::max(depth, item->Depth);
    }
    return Ptr(new SExpr(true, "", std::move(items), size, depth + 1));
}

bool SExpr::Heads(const char* head) const { return IsList && !Items.empty() && Items[0]->IsAtom(head); }

std::vector<SExpr::Ptr> ReadSExprs(const std::string& text, size_t maxDepth) {
    return Reader(text, maxDepth).ReadAll();
}

std::string ToText(const SExpr& expr) {
    std::string out;
    AppendText(expr, out);
    return out;
}

} // namespace PelorinParser
