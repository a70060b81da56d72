#include "PelorinParser.h"

#include "ASTCmd.h"
#include "LogicSymbolLoader.h"
#include "PageArena.h"
#include "Parser.h"
#include "PelorinParserException.h"
#include "Scanner.h"
#include "SymbolTable.h"
#include "SymtabBuilder.h"

#include <sys/stat.h>

#include <cstdio>

namespace PelorinParser {

namespace {

const char* const kNothingParsed = "PelorinParser: No program parsed yet!";

/// The scanner's input for the duration of one parse; closed on every path.
class ScannerInput {
public:
    explicit ScannerInput(const std::string& fileName) : File(std::fopen(fileName.c_str(), "r")) {
        if (File == nullptr) {
            throw PelorinParserException("Could not open input file \"" + fileName + "\"");
        }
        yyin = File;
    }
    ~ScannerInput() {
        // Leave no dangling handle behind for a later parse.
        if (yyin == File) {
            yyin = nullptr;
        }
        std::fclose(File);
    }
    ScannerInput(const ScannerInput&) = delete;
    ScannerInput& operator=(const ScannerInput&) = delete;

    /// The size of a regular file, 0 for anything else: a hint, as the file may change while read.
    size_t Bytes() const {
        struct stat status;
        if (fstat(fileno(File), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
            return 0;
        }
        return static_cast<size_t>(status.st_size);
    }

private:
    FILE* File;
};

} // namespace

bool PelorinParser::LeftToProcessExit = false;

PelorinParser::PelorinParser() = default;

PelorinParser::PelorinParser(std::unique_ptr<SymbolTable> symbolTable) : Symtab(std::move(symbolTable)) {}

PelorinParser::~PelorinParser() {
    if (LeftToProcessExit) {
        // The process ends soon after and its memory goes with it, at no cost per node.
        (void)ParsedProgram.release();
        (void)Symtab.release();
        return;
    }
    // The program before the table, whose definitions it may mirror.
    ParsedProgram.reset();
    Symtab.reset();
}

void PelorinParser::operator()(const std::string& fileName, bool) {
    ParsedProgram.reset();
    if (Symtab == nullptr) {
        Symtab = std::make_unique<SymbolTable>();
        LogicSymbolLoader::LoadTheories(Symtab.get());
    }
    {
        ScannerInput input(fileName);
        const size_t inputBytes = input.Bytes();
#ifndef PELORIN_SANITIZE
        // Before the first node of the file; sanitizer builds keep every node on the global heap.
        PageArena::Process().ExpectInput(inputBytes);
#endif
        ResetScanner(inputBytes);
        TheProgram.reset();
        if (yyparse() != 0 || TheProgram == nullptr) {
            throw PelorinParserException("Error parsing input file \"" + fileName + "\"");
        }
    }
    ParsedProgram = std::move(TheProgram);
    SymtabBuilder builder(Symtab.get());
    ParsedProgram->Accept(&builder);
}

SymbolTable* PelorinParser::GetSymbolTable() const {
    if (Symtab == nullptr) {
        throw PelorinParserException(std::string(kNothingParsed) + " But PelorinParser::GetSymbolTable() called");
    }
    return Symtab.get();
}

Program* PelorinParser::GetProgram() const {
    if (ParsedProgram == nullptr) {
        throw PelorinParserException(std::string(kNothingParsed) + " But PelorinParser::GetProgram() called");
    }
    return ParsedProgram.get();
}

} // namespace PelorinParser
