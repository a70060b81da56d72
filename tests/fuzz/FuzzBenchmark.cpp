// The benchmark pipeline on arbitrary bytes: parse and check, print plainly and compiled to
// core, copy the tree, and collect the track facts for every track, as the tool's first two
// modes do. Any crash, leak, sanitizer report or hang is a finding; reported errors are not.

#include "ASTCmd.h"
#include "FuzzSupport.h"
#include "InVisitor.h"
#include "LogicSymbolLoader.h"
#include "PelorinParser.h"
#include "PelorinParserException.h"
#include "PrintVisitor.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

namespace {

using namespace PelorinParser;

const CompTrack kTracks[] = {CMPTRK_GENERAL, CMPTRK_INV, CMPTRK_LIA, CMPTRK_PBE};

std::string InputPath;

void Print(const Program& program, const SymbolTable* table, bool compile) {
    std::ostringstream out;
    PrintVisitor printer(out, table, compile, false);
    program.Accept(&printer);
}

void RunPipeline() {
    ::PelorinParser::PelorinParser facade;
    facade(InputPath, false);
    SymbolTable* table = facade.GetSymbolTable();
    const Program* program = facade.GetProgram();
    Print(*program, table, false);
    Print(*program, table, true);
    program->Clone();
    for (CompTrack track : kTracks) {
        std::ostringstream out;
        InVisitor facts(out, table, track);
        program->Accept(&facts);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PelorinFuzz::SilenceStandardStreams();
    InputPath = PelorinFuzz::MakePrivateDirectory() + "/input.sl";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PelorinFuzz::WriteFile(InputPath, data, size);
    try {
        RunPipeline();
    } catch (const std::exception&) {
        // A checking error: the modes print it and end normally.
    } catch (const ProcessExit&) {
        // A syntax error or scanner failure, already reported.
    }
    LogicSymbolLoader::ResetRegistry();
    return 0;
}
