#pragma once

namespace PelorinParser {

/// Copies a captured file without capture prefixes, separator lines and end markers.
/// Throws a std::runtime_error when a file cannot be opened, read or written.
void clean(const char* inputPath, const char* outputPath);

} // namespace PelorinParser
