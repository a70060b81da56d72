#pragma once

namespace PelorinParser {

/// Post-processing on the cleaned work files in the current directory; reports its own errors.
/// The tool runs one mode per process: this leaves the process-wide sort registry filled, so
/// another mode in the same process needs ResetProcessState() (ProcessState.h) first.
void SygusGrmrChecker();

/// Removes the query file of an earlier run, if there is one; throws a std::runtime_error when
/// one is there that cannot be removed.
void RemoveQueryFile();

} // namespace PelorinParser
