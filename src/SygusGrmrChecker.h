#pragma once

namespace PelorinParser {

/// Post-processing on the cleaned work files in the current directory; reports its own errors.
void SygusGrmrChecker();

} // namespace PelorinParser
