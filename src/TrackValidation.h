#pragma once

#include "CompTrack.h"

#include <string>

namespace PelorinParser {

/// Prints the verdict lines for the benchmark in the track; reports its own errors.
/// The tool runs one mode per process: this leaves the process-wide sort registry filled, so a
/// second call in the same process (a bit-vector benchmark, say) fails unless
/// ResetProcessState() (ProcessState.h) runs between them.
void ValidateTrack(const std::string& benchmarkPath, CompTrack track);

} // namespace PelorinParser
