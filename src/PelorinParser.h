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

    /// For a command-line run, which ends once its modes are done: from then on destroyed
    /// facades leave their program and table to the end of the process instead of freeing them
    /// node by node. Only main calls this, and not in sanitizer builds; tests and fuzzers free
    /// everything, so that leaks still show.
    static void LeaveToProcessExit() { LeftToProcessExit = true; }

    /// While it lives, destroyed facades free what they hold even in a command-line run: for a
    /// parse whose tree is done with long before the end, so that later parses reuse its memory.
    class FreeWhatIsDestroyed {
    public:
        FreeWhatIsDestroyed() : Saved(LeftToProcessExit) { LeftToProcessExit = false; }
        ~FreeWhatIsDestroyed() { LeftToProcessExit = Saved; }
        FreeWhatIsDestroyed(const FreeWhatIsDestroyed&) = delete;
        FreeWhatIsDestroyed& operator=(const FreeWhatIsDestroyed&) = delete;

    private:
        bool Saved;
    };

private:
    static bool LeftToProcessExit;

    std::unique_ptr<Program> ParsedProgram;
    std::unique_ptr<SymbolTable> Symtab;
};

} // namespace PelorinParser
