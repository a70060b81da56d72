#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

// The scanner's process-wide state, named as flex names it.
extern FILE* yyin;
extern char* yytext;
extern int yyleng;
extern int64_t yylinenum; ///< 1 + newlines consumed
extern int64_t yycolnum;  ///< characters consumed on the current line

namespace PelorinParser {

/// Reads the input's first piece (a regular file of up to 1 MB whole) and sets the scanner up,
/// once for each input after ResetScanner: what flex does at its first token. The parser calls it
/// as it begins, NextToken each time.
void StartScanner();

/// The next token's kind (the parser's token numbers); value-carrying kinds leave their text
/// in TokenText(), which stays valid until the next ResetScanner. The parser has its tokens from
/// the scanner within it, with their texts as values, not through here.
int NextToken();
/// Set by NextToken; read through TokenText.
extern std::string_view CurrentTokenText;
inline std::string_view TokenText() {
    return CurrentTokenText;
}

/// The text of the last match as a C string would have it: up to its first zero byte, which is
/// all of it for every token but a zero byte itself and the end of the input (empty). The input
/// is not written to, so the bytes after yytext are the input's own.
std::string_view ScannedText();

/// Back to line 1, column 0, normal condition, nothing buffered: each file gets its own locations.
/// yyin is kept and never read here, so it may be set before or after the call. The size of the
/// input, when known, lets its token texts be kept in one block.
void ResetScanner(size_t inputBytes = 0);

} // namespace PelorinParser
