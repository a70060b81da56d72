#include "SourceLocation.h"

namespace PelorinParser {

const SourceLocation SourceLocation::None(-1, -1);

std::string SourceLocation::ToString() const {
    return "Line: " + std::to_string(LineNum) + ", Col: " + std::to_string(ColNum);
}

} // namespace PelorinParser
