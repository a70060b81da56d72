#include "SygusParser.h"

#include "ASTCmd.h"
#include "LogicSymbolLoader.h"
#include "OutputFile.h"
#include "PelorinParser.h"
#include "PelorinParserException.h"
#include "PrintVisitor.h"

#include <exception>
#include <iostream>
#include <memory>
#include <string>

namespace PelorinParser {

void PrintProgram(const PelorinParser& facade, const char* outputPath, bool compile) {
    SymbolTable* table = facade.GetSymbolTable();
    const Program* program = facade.GetProgram();

    // Opened only now, so that a benchmark that fails its checks leaves no file behind.
    OutputFile out(outputPath);
    {
        PrintVisitor printer(out.Stream(), table, compile, false);
        program->Accept(&printer);
    }
    out.Commit();
}

void ParseAndPrint(const char* inputPath, const char* outputPath, bool compile) {
    const RegistryReset reset; // declared first: runs after the facade is gone
    auto facade = std::make_unique<PelorinParser>();
    (*facade)(inputPath, false);
    PrintProgram(*facade, outputPath, compile);
    facade.reset();
}

void SygusParser(const char* inputPath, const char* outputPath, bool compile) {
    try {
        ParseAndPrint(inputPath, outputPath, compile);
    } catch (const std::exception& e) {
        std::cout << ErrorText(e) << std::endl;
    }
}

} // namespace PelorinParser
