/*
 * Resets the sort registry, the scanner and the last program in one plain sequence.
 */
#include "ProcessState.h"

#include "ASTCmd.h"
#include "LogicSymbolLoader.h"
#include "Parser.h"
#include "Scanner.h"

namespace PelorinParser {

void ResetProcessState() {
    LogicSymbolLoader::ResetRegistry();
    ResetScanner();
    TheProgram.reset();
}

} // namespace PelorinParser
