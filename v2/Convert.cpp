/*
 * Prints a checked version-1 benchmark as version 2 text, command by command, with the source's
 * whole-line comments put back between them. The comments and the printer share one stream, so the
 * order of calls is the order of the text.
 */
#include "Convert.h"

#include "ASTCmd.h"
#include "CommentMap.h"
#include "LogicSymbolLoader.h"
#include "OutputFile.h"
#include "PelorinParser.h"
#include "PrintLayout.h"
#include "V2Logic.h"
#include "V2PrintVisitor.h"

#include <sstream>

namespace PelorinParser {

namespace {

void PrintComments(std::ostream& out, const std::vector<std::string>& comments) {
    for (const std::string& comment : comments) {
        out << comment;
        WriteNewLine(out);
    }
}

// The first set-logic wins; without one the name is empty.
std::string LogicName(const Program& program) {
    for (const auto& cmd : program.Cmds) {
        if (cmd->Kind == CMDKIND_SETLOGIC) {
            return static_cast<const SetLogicCmd&>(*cmd).LogicName;
        }
    }
    return "";
}

} // namespace

std::string ConvertedText(const std::string& inputPath) {
    const RegistryReset reset; // declared first: runs after the facade is gone
    PelorinParser facade;
    facade(inputPath, false);
    const Program* program = facade.GetProgram();

    const CommentMap comments(inputPath);
    std::ostringstream text;
    V2PrintVisitor printer(text, facade.GetSymbolTable(), V2Logic(LogicName(*program), *program));
    for (size_t i = 0; i < program->Cmds.size(); ++i) {
        PrintComments(text, comments.Before(i));
        program->Cmds[i]->Accept(&printer);
    }
    // The index equals the number of commands, which gives the comments after the last one.
    PrintComments(text, comments.Before(program->Cmds.size()));
    return text.str();
}

void ConvertToV2(const std::string& inputPath, const std::string& outputPath) {
    // Finished before the output is opened, so conversion errors throw first.
    const std::string text = ConvertedText(inputPath);
    OutputFile out(outputPath);
    out.Stream() << text;
    out.Commit();
}

} // namespace PelorinParser
