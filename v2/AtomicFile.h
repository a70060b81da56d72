#pragma once

#include <string>

namespace PelorinParser {

/// Writes content to path through a temporary file beside it and a rename, so that a reader
/// sees the old file or the whole new one, never a part. Throws a PelorinParserException
/// naming the path when the file cannot be written.
void WriteFileAtomically(const std::string& path, const std::string& content);

} // namespace PelorinParser
