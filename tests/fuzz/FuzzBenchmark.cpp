// The benchmark pipeline on arbitrary bytes: parse and check, print plainly and compiled to
// core, copy the tree, and collect the track facts for every track, as the tool's first two
// modes do. Any crash, leak, sanitizer report or hang is a finding, and so is a printed form of
// a benchmark that checks which does not read back; reported errors are not.

#include "ASTCmd.h"
#include "FuzzSupport.h"
#include "InVisitor.h"
#include "PelorinParser.h"
#include "PelorinParserException.h"
#include "PrintVisitor.h"
#include "ProcessState.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <sstream>
#include <string>

namespace {

using namespace PelorinParser;

const CompTrack kTracks[] = {CMPTRK_GENERAL, CMPTRK_INV, CMPTRK_LIA, CMPTRK_PBE};

std::string InputPath;
std::string PrintedPath;

struct Printed {
    std::string Plain;
    std::string Compiled;
    /// The compiled constraints take the argument names of the condition definitions, which
    /// need not be declared variables: that form then parses but need not check.
    bool CompiledMayNotCheck;
};

bool HasInvConstraint(const Program& program) {
    return std::any_of(program.Cmds.begin(), program.Cmds.end(),
                       [](const auto& cmd) { return cmd->Kind == CMDKIND_INVCONSTRAINT; });
}

std::string Print(const Program& program, const SymbolTable* table, bool compile) {
    std::ostringstream out;
    {
        PrintVisitor printer(out, table, compile, false);
        program.Accept(&printer);
    }
    return out.str();
}

/// The printed forms of the input if it passes its checks.
std::optional<Printed> CheckAndPrint() {
    try {
        ::PelorinParser::PelorinParser facade;
        facade(InputPath, false);
        SymbolTable* table = facade.GetSymbolTable();
        const Program* program = facade.GetProgram();
        Printed printed{Print(*program, table, false), Print(*program, table, true), HasInvConstraint(*program)};
        program->Clone();
        for (CompTrack track : kTracks) {
            try {
                std::ostringstream out;
                InVisitor facts(out, table, track);
                program->Accept(&facts);
            } catch (const std::exception&) {
                // inv-constraint outside its track, a sort without a quantifier form: reported.
            }
        }
        return printed;
    } catch (const std::exception&) {
        // A checking error: the modes print it and end normally.
    } catch (const ProcessExit&) {
        // A syntax error or scanner failure, already reported.
    }
    return std::nullopt;
}

[[noreturn]] void ReadBackFailed(const char* form, const char* why, const std::string& text) {
    std::fprintf(stderr, "the %s print of a benchmark that checks does not read back (%s):\n%s\n", form, why,
                 text.c_str());
    std::abort();
}

/// What pelorin prints must read and check again: post-processing reads the compiled form back.
void ExpectReadsBack(const char* form, const std::string& text, bool mayNotCheck) {
    ResetProcessState();
    PelorinFuzz::WriteFile(PrintedPath, text);
    try {
        ::PelorinParser::PelorinParser facade;
        facade(PrintedPath, false);
    } catch (const std::exception& e) {
        if (!mayNotCheck) {
            ReadBackFailed(form, e.what(), text);
        }
    } catch (const ProcessExit&) {
        ReadBackFailed(form, "syntax error", text);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PelorinFuzz::SilenceStandardStreams();
    const std::string directory = PelorinFuzz::MakePrivateDirectory();
    InputPath = directory + "/input.sl";
    PrintedPath = directory + "/printed.sl";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PelorinFuzz::WriteFile(InputPath, data, size);
    const std::optional<Printed> printed = CheckAndPrint();
    if (printed) {
        ExpectReadsBack("plain", printed->Plain, false);
        ExpectReadsBack("compiled", printed->Compiled, printed->CompiledMayNotCheck);
    }
    ResetProcessState();
    return 0;
}
