/*
 * Turns token text into sorts and literals for the grammar's actions, and checks logic names and
 * option values. Bad input ends in an exception, except that IsOptionValue only returns false and
 * leaves the reaction to its caller.
 */
#include "GrammarActions.h"

#include "Parser.h"
#include "PelorinParserException.h"
#include "Scanner.h"

#include <boost/lexical_cast.hpp>

#include <cstring>
#include <iostream>

namespace PelorinParser {

std::unique_ptr<Program> TheProgram;

namespace {

const char* const kLogicNames[] = {"LIA", "Reals", "Arrays", "BV", "S", "SLIA"};

} // namespace

void ReportSyntaxError() {
    const std::string_view text = ScannedText();
    // yycolnum is just past the token, so the token's length is taken off: three characters ending
    // at 10 are reported at column 7.
    std::cerr << "Parse error: Last token read was: " << text << " at line: " << yylinenum
              << ", column: " << yycolnum - static_cast<int64_t>(text.size()) << "\n"
              << std::flush;
    throw ProcessExit{1};
}

void CheckLogic(std::string_view logic) {
    for (const char* name : kLogicNames) {
        if (logic == name) {
            return;
        }
    }
    throw PelorinParserException("Invalid logic in set logic command");
}

bool IsOptionValue(std::string_view text) {
    if (text.size() < 3) {
        return false;
    }
    // The outer two characters are passed over as the quotes; "a.1" has a, the dot and 1 checked,
    // while "" has already failed on its length.
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        const char c = text[i];
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<SortExpr> MakeBVSort(std::string_view widthText) {
    // lexical_cast wraps a leading minus modulo 2^32 and throws bad_lexical_cast above 2^32 - 1.
    const uint32_t width = boost::lexical_cast<uint32_t>(std::string(widthText));
    if (width == 0) {
        throw PelorinParserException("Zero-length bitvectors not supported.\n" + Here().ToString());
    }
    return std::make_unique<BVSortExpr>(Here(), width);
}

std::unique_ptr<Literal> MakeEnumLiteral(std::string_view sortName, std::string_view constructor,
                                         const SourceLocation& at) {
    std::string text;
    // The 2 is for the colons: Color and Red make Color::Red, 10 characters.
    text.reserve(sortName.size() + 2 + constructor.size());
    text.append(sortName).append("::").append(constructor);
    return std::make_unique<Literal>(at, text, std::make_unique<NamedSortExpr>(SourceLocation::None, sortName));
}

} // namespace PelorinParser
