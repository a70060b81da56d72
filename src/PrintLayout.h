#pragma once

#include <cstdint>
#include <iosfwd>

namespace PelorinParser {

/// The layout the printers share: four spaces per level of indentation.
void WriteIndent(std::ostream& out, int32_t level);

/// A line break followed by a flush, so that a reader behind a pipe sees every finished line.
void WriteNewLine(std::ostream& out);

} // namespace PelorinParser
