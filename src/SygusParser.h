#pragma once

namespace PelorinParser {

class PelorinParser;

/// Reads, checks and prints one benchmark, compiled to core SyGuS when compile is set.
/// Reports its own errors on standard output. Empties the process-wide sort registry when it
/// ends; it expects it empty at the start, as in a new process (see ResetProcessState()).
void SygusParser(const char* inputPath, const char* outputPath, bool compile);

/// The same work, but the first error leaves as an exception instead of being printed; the sort
/// registry is reset on every path. Post-processing uses it to stop on a benchmark that fails.
void ParseAndPrint(const char* inputPath, const char* outputPath, bool compile);

/// The printing half of ParseAndPrint, for the program the facade has parsed and checked; throws
/// as ParseAndPrint does, but leaves the registry alone.
void PrintProgram(const PelorinParser& facade, const char* outputPath, bool compile);

} // namespace PelorinParser
