#pragma once

#include <string>

namespace PelorinParser {

/// Reads and checks a version-1 benchmark as the parse mode does, then writes it as SyGuS
/// version 2 text to outputPath. Every error leaves as an exception and writes no file.
void ConvertToV2(const std::string& inputPath, const std::string& outputPath);

/// The version 2 text of a benchmark; the same checks and errors as ConvertToV2.
std::string ConvertedText(const std::string& inputPath);

} // namespace PelorinParser
