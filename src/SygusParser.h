#pragma once

namespace PelorinParser {

/// Reads, checks and prints one benchmark, compiled to core SyGuS when compile is set.
/// Reports its own errors on standard output.
void SygusParser(const char* inputPath, const char* outputPath, bool compile);

} // namespace PelorinParser
