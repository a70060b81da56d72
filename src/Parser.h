#pragma once

#include <memory>

namespace PelorinParser {

class Program;

/// The program of the last complete parse; the facade takes it over.
extern std::unique_ptr<Program> TheProgram;

/// Parses yyin into TheProgram; returns 0. A syntax error, or nesting that fills 10000
/// parse-stack entries, throws ProcessExit{1} after its report; errors inside productions leave as
/// exceptions and free everything already built.
int yyparse();

} // namespace PelorinParser
