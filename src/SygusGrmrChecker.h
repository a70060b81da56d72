#pragma once

namespace PelorinParser {

/// Post-processing on the cleaned work files in the current directory; reports its own errors.
void SygusGrmrChecker();

/// Removes the query file of an earlier run, if there is one; throws a std::runtime_error when
/// one is there that cannot be removed.
void RemoveQueryFile();

} // namespace PelorinParser
