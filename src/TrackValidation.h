#pragma once

#include "CompTrack.h"

#include <string>

namespace PelorinParser {

/// Prints the verdict lines for the benchmark in the track; reports its own errors.
void ValidateTrack(const std::string& benchmarkPath, CompTrack track);

} // namespace PelorinParser
