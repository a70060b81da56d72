#pragma once

#include <memory>
#include <string>

namespace PelorinParser {

class Program;
class SymbolTable;

/// The one door from a file name to a parsed and checked program with its symbol table. Owns
/// both; one parse at a time, since the scanner and parser state is process-wide.
class PelorinParser {
public:
    PelorinParser();
    /// Checks files against the given table; no theories are loaded into it.
    explicit PelorinParser(std::unique_ptr<SymbolTable> symbolTable);
    ~PelorinParser();
    PelorinParser(const PelorinParser&) = delete;
    PelorinParser& operator=(const PelorinParser&) = delete;

    /// Parses and checks one file; the first error leaves as an exception. The flag has no effect.
    void operator()(const std::string& fileName, bool unused = false);

    SymbolTable* GetSymbolTable() const;
    Program* GetProgram() const;

private:
    std::unique_ptr<Program> ParsedProgram;
    std::unique_ptr<SymbolTable> Symtab;
};

} // namespace PelorinParser
