#include "SourceLocation.h"

namespace PelorinParser {

// Constant-initialised (constexpr constructor), so nodes built during static start-up see it set.
const SourceLocation SourceLocation::None(-1, -1);

std::string SourceLocation::ToString() const {
    return "Line: " + std::to_string(LineNum) + ", Col: " + std::to_string(ColNum);
}

} // namespace PelorinParser
