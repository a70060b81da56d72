#pragma once

// The C++ behind the grammar's actions and its token hook, kept out of Parser.y so that the
// grammar file holds the grammar. Needs the generated Parser.hpp.

#include "Parser.hpp"
#include "Scanner.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace PelorinParser {

// Deep nesting beyond this is rejected like a syntax error instead of exhausting memory.
constexpr std::ptrdiff_t kMaxParseStackEntries = 10000;

// Each array sort gets theory functions whose signatures hold copies of it, and so of every array
// sort nested in it: memory grows with the square of the nesting. Far past any real benchmark's,
// it is rejected like nesting too deep for the parse stack.
constexpr int kMaxArrayNesting = 100;

/// The scanner's position: just after the token read last.
SourceLocation Here();

/// Reports the token just read on standard error and ends the run with status 1; there is no
/// recovery.
[[noreturn]] void ReportSyntaxError();

/// Whether a token of this kind carries its text as its value.
bool CarriesText(int kind);

/// Throws unless the logic is one of those the tool knows.
void CheckLogic(const std::string& logic);

/// An option value is written as a double-quoted run of letters, digits and dots.
bool IsOptionValue(const std::string& text);

/// (_ BitVec width); throws for a width of zero or one that is no 32-bit unsigned number.
std::unique_ptr<SortExpr> MakeBVSort(const std::string& widthText);

/// The width of a #b or #x literal.
uint32_t BVLiteralWidth(const std::string& text);

std::unique_ptr<Literal> MakeLiteral(const std::string& text, SortExprUPtr sort);

/// The enumeration literal T::V; its sort names T.
std::unique_ptr<Literal> MakeEnumLiteral(const std::string& sortName, const std::string& constructor,
                                         const SourceLocation& at);

// The parse stack grows with nesting only, by a few entries per token at most, so checking
// it before every token keeps it within the limit's reach.
// An array sort still open has its "Array" keyword on the stack.
template <class Stack>
bool ArrayNestingFull(const Stack& stack) {
    int open = 0;
    for (const auto& entry : stack) {
        if (entry.kind() == GrammarParser::symbol_kind::S_TK_ARRAY && ++open >= kMaxArrayNesting) {
            return true;
        }
    }
    return false;
}

/// The parser's token source. It sees the parse stack (a type private to the parser, hence the
/// template) so that it can bound the nesting.
template <class Stack>
int yylex(GrammarParser::value_type* value, const Stack& stack) {
    if (stack.size() >= kMaxParseStackEntries) {
        ReportSyntaxError();
    }
    const int kind = NextToken();
    if (kind == GrammarParser::token::TK_ARRAY && ArrayNestingFull(stack)) {
        ReportSyntaxError();
    }
    if (CarriesText(kind)) {
        value->emplace<std::string>(TokenText());
    }
    return kind;
}

} // namespace PelorinParser
